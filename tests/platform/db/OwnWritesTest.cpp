// SQLite's copies of the log into the school's file, made apart as the program's own are (inside
// OwnWrites::Writing), change the file's size and times and touch the log: the connection goes on
// writing. A copy written over the file in place changes the file alone: it is not the
// program's own, and a copy apart that starts after it does not go on.
#include "platform/db/OwnWrites.h"

#include "platform/db/Connection.h"
#include "tests/support/SchoolFileChanges.h"
#include "tests/support/TalvoraTest.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace {

class OwnWritesTest : public TalvoraTest
{
protected:
    // A school whose last rows are still in the log, as a reader that kept it leaves them. The
    // connection's own copy apart has given up on them before this returns, so that no copy runs
    // beside the test's.
    QString schoolWithALog(Db::Connection& conn) const
    {
        const QString path = homeFile(QStringLiteral("data.kvd"));
        conn.open(path);
        conn.execScript(QStringLiteral("CREATE TABLE t (v); PRAGMA wal_autocheckpoint=0;"));
        sqlite3* reader = nullptr;
        EXPECT_EQ(
            sqlite3_open_v2(path.toUtf8().constData(), &reader, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM t", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        conn.execNative(QStringLiteral("INSERT INTO t VALUES (randomblob(100000))"));
        conn.checkpointsApart();
        sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(reader);
        EXPECT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 100000);
        EXPECT_LT(QFileInfo(path).size(), 100000);
        return path;
    }
};

TEST_F(OwnWritesTest, TheProgramsOwnCopyOfTheLogApartIsNotTakenForAChangeFromOutside)
{
    Db::Connection conn;
    const QString path = schoolWithALog(conn);
    const qint64 before = QFileInfo(path).size();
    const qint64 log = QFileInfo(path + QStringLiteral("-wal")).size();
    {
        Db::Connection apart;
        apart.open(path, false);
        const Db::OwnWrites::Writing copying(path);
        ASSERT_FALSE(copying.fileChangedOutside());
        apart.scalarNative(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    }
    // The file grew; the log stayed as it was.
    EXPECT_GT(QFileInfo(path).size(), before);
    EXPECT_EQ(QFileInfo(path + QStringLiteral("-wal")).size(), log);
    EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::None);
    conn.execNative(QStringLiteral("INSERT INTO t VALUES (1)"));
    EXPECT_EQ(conn.scalarNative(QStringLiteral("SELECT count(*) FROM t")).toInt(), 2);
}

TEST_F(OwnWritesTest, AnOlderCopyWrittenOverTheFileIsNotTheProgramsOwnAndStopsTheCopyApart)
{
    Db::Connection conn;
    const QString path = schoolWithALog(conn);
    const QString older = homeFile(QStringLiteral("older.kvd"));
    runOutside(QStringLiteral("cp"), {path, older});
    conn.execNative(QStringLiteral("INSERT INTO t VALUES (2)"));
    runOutside(QStringLiteral("cp"), {older, path});
    {
        const Db::OwnWrites::Writing copying(path);
        EXPECT_TRUE(copying.fileChangedOutside());
    }
    EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::Replaced);
}

} // namespace
