// The school's file watched with nothing being saved: replaced under the program, it is noticed
// within a few seconds, the journals go from beside the file now there, writing stops, and the
// user is told once. A log that a reader kept from being emptied at a save is emptied later.
#include "core/DatabaseFileWatch.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/MovedFile.h"
#include "tests/support/FileOpenWatch.h"
#include "tests/support/OtherSqlite.h"
#include "tests/support/OutsideSql.h"
#include "tests/support/SchoolFileChanges.h"
#include "tests/support/TalvoraTest.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <cstdio>

namespace {

class DatabaseFileWatchTest : public TalvoraTest
{
protected:
    int notices(const QString& notice = DatabaseFileWatch::movedNotice(Db::AtPath::AnotherFile))
    {
        int told = 0;
        for (const Dialogs::Message& m : dialogs().messages())
            told += m.text == notice;
        return told;
    }

    // The school opened on `conn` with a row, and a copy of it as it is then at `older`.
    void openWithACopy(Db::Connection& conn)
    {
        conn.open(path);
        conn.execScript(QStringLiteral("CREATE TABLE t (v); INSERT INTO t VALUES (1);"));
        conn.checkpointsApart();
        // Copied by another program: a copy made here would take the connection's locks with it.
        runOutside(QStringLiteral("cp"), {path, older});
    }

    void SetUp() override
    {
        TalvoraTest::SetUp();
        path = homeFile(QStringLiteral("data.kvd"));
        older = homeFile(QStringLiteral("older.kvd"));
    }

    QString path;
    QString older;
};

TEST_F(DatabaseFileWatchTest, AReplacedFileIsNoticedWithoutASaveAndTheUserToldOnce)
{
    Db::Connection conn;
    openWithACopy(conn);
    DatabaseFileWatch::start(conn);
    EXPECT_FALSE(DatabaseFileWatch::look(conn));
    EXPECT_EQ(notices(), 0);

    ::rename(QFile::encodeName(older).constData(), QFile::encodeName(path).constData());
    const QByteArray putThere = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices() > 0; },
                                int(5 * DatabaseFileWatch::Interval.count())));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-shm")));
    EXPECT_TRUE(DatabaseFileWatch::look(conn));
    EXPECT_EQ(notices(), 1);
    try {
        conn.execNative(QStringLiteral("INSERT INTO t VALUES (2)"));
        ADD_FAILURE() << "a write went through";
    } catch (const Db::DbError& e) {
        EXPECT_EQ(e.message(), Db::movedText(Db::AtPath::AnotherFile));
    }
    conn.close();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), putThere);
}

TEST_F(DatabaseFileWatchTest, ALogAReaderKeptIsEmptiedByTheNextLook)
{
    Db::Connection conn;
    conn.open(path);
    conn.execScript(QStringLiteral("CREATE TABLE t (v); INSERT INTO t VALUES (1);"));
    // Another program in the middle of a read while the connection saves.
    QProcess reader;
    reader.start(QStringLiteral("sqlite3"), {path});
    reader.write("begin;\nselect 'reading', count(*) from t;\n");
    // A shell started on a busy machine may take seconds to answer.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            reader.waitForReadyRead(100);
            return reader.readAllStandardOutput().contains("reading");
        },
        60000));
    conn.execNative(QStringLiteral("INSERT INTO t VALUES (2)"));
    conn.checkpointsApart();
    const QFileInfo log(path + QStringLiteral("-wal"));
    EXPECT_GT(QFileInfo(log.filePath()).size(), 0);
    EXPECT_FALSE(DatabaseFileWatch::look(conn));
    conn.checkpointsApart();
    EXPECT_GT(QFileInfo(log.filePath()).size(), 0);

    reader.write("commit;\n");
    reader.closeWriteChannel();
    reader.waitForFinished(10000);
    EXPECT_FALSE(DatabaseFileWatch::look(conn));
    conn.checkpointsApart();
    EXPECT_EQ(QFileInfo(log.filePath()).size(), 0);
    EXPECT_EQ(conn.scalarNative(QStringLiteral("SELECT count(*) FROM t")).toInt(), 2);
}

// A descriptor of the file opened and closed in the process, as a type guess of a file list does:
// the locks are gone, the next look says so once, and the file is written no more.
TEST_F(DatabaseFileWatchTest, ALostHoldIsNoticedWithoutASaveAndTheUserToldOnce)
{
    Db::Connection conn;
    conn.open(path);
    conn.execScript(QStringLiteral("CREATE TABLE t (v); INSERT INTO t VALUES (1);"));
    DatabaseFileWatch::start(conn);
    EXPECT_FALSE(DatabaseFileWatch::look(conn));

    QFile(path).open(QIODevice::ReadOnly);
    const QString notice = DatabaseFileWatch::holdLostNotice();
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices(notice) > 0; },
                                int(5 * DatabaseFileWatch::Interval.count())));
    EXPECT_TRUE(DatabaseFileWatch::look(conn));
    EXPECT_EQ(notices(notice), 1);
    EXPECT_EQ(notices(), 0);
    try {
        conn.execNative(QStringLiteral("INSERT INTO t VALUES (2)"));
        ADD_FAILURE() << "a write went through";
    } catch (const Db::DbError& e) {
        EXPECT_EQ(e.message(), Db::holdLostText());
    }
}

// The system's word of a change brings the look at once, long before the slow look would; the
// watch itself opens neither the file nor its journals.
TEST_F(DatabaseFileWatchTest, AChangeTheSystemTellsOfIsLookedAtSoonWithoutOpeningTheFile)
{
    Db::Connection conn;
    openWithACopy(conn);
    FileOpenWatch opensOfFile(path);
    FileOpenWatch opensOfLog(path + QStringLiteral("-wal"));
    FileOpenWatch opensOfIndex(path + QStringLiteral("-shm"));
    DatabaseFileWatch::start(conn);
    const int looksBefore = DatabaseFileWatch::looksTaken();

    // A file made beside it: a look, which finds nothing and opens nothing.
    QFile beside(homeFile(QStringLiteral("notes.txt")));
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return DatabaseFileWatch::looksTaken() > looksBefore; },
                                int(DatabaseFileWatch::Interval.count() / 2)));
    EXPECT_EQ(notices(), 0);
    EXPECT_EQ(opensOfFile.opens(), 0);
    EXPECT_EQ(opensOfLog.opens(), 0);
    EXPECT_EQ(opensOfIndex.opens(), 0);

    // The file replaced by another program: seen long before the slow look.
    renameOver(older, path);
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices() > 0; },
                                int(DatabaseFileWatch::Interval.count() / 2)));
}

// Replaced while another program still has the file open: its journals are that program's too
// and stay, and the notice says so, once.
TEST_F(DatabaseFileWatchTest, JournalsAnotherProgramHoldsStayAndTheNoticeSaysSo)
{
    Db::Connection conn;
    openWithACopy(conn);
    DatabaseFileWatch::start(conn);
    OtherSqlite other(path);
    EXPECT_EQ(other.run(QStringLiteral("select count(*) from t;")), QStringLiteral("1"));
    renameOver(older, path);
    const QString notice = DatabaseFileWatch::movedNotice(Db::AtPath::AnotherFile) +
                           QLatin1Char(' ') +
                           DatabaseFileWatch::journalsKeptNotice(conn.sqlitePath());
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices(notice) > 0; },
                                int(5 * DatabaseFileWatch::Interval.count())));
    EXPECT_TRUE(DatabaseFileWatch::look(conn));
    EXPECT_EQ(notices(notice), 1);
    EXPECT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("-wal")));
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("-shm")));
}

// A school file reached through a link is watched where it lies: a copy put in its place there
// is noticed, and the journals beside it go.
TEST_F(DatabaseFileWatchTest, AFileReachedThroughALinkIsWatchedWhereItLies)
{
    QDir().mkpath(homeFile(QStringLiteral("real")));
    const QString real = homeFile(QStringLiteral("real/school.kvd"));
    const QString link = homeFile(QStringLiteral("linked.kvd"));
    ASSERT_TRUE(QFile::link(real, link));
    Db::Connection conn;
    conn.open(link);
    conn.execScript(QStringLiteral("CREATE TABLE t (v); INSERT INTO t VALUES (1);"));
    conn.checkpointsApart();
    runOutside(QStringLiteral("cp"), {real, older});
    DatabaseFileWatch::start(conn);
    EXPECT_FALSE(DatabaseFileWatch::look(conn));
    conn.execNative(QStringLiteral("INSERT INTO t VALUES (2)"));
    EXPECT_FALSE(DatabaseFileWatch::look(conn));

    renameOver(older, real);
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices() > 0; },
                                int(5 * DatabaseFileWatch::Interval.count())));
    EXPECT_EQ(notices(), 1);
    EXPECT_FALSE(QFileInfo::exists(real + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(real + QStringLiteral("-shm")));
    conn.close();
    EXPECT_EQ(outsideSql(real, QStringLiteral("select count(*) from t")), QStringLiteral("1"));
}

} // namespace
