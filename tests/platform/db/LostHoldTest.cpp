// The process's locks on the school's file lost while a connection holds it (a descriptor of the
// file opened and closed in the process, as a file list's type guess does), or its journals
// deleted under it: another program then takes the file for unused, and a write of the connection
// would put back pages it read before that program's commit. Every later write is refused with
// the message that says so, and what the other program wrote stays. Another program's writes
// through SQLite, its copies of its log into the file among them, cost nothing.
#include "platform/db/Connection.h"
#include "platform/db/HeldLocks.h"
#include "platform/db/MovedFile.h"
#include "tests/support/OutsideSql.h"
#include "tests/support/RefusedWrites.h"
#include "tests/support/TalvoraTest.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>

namespace {

struct HoldLoss
{
    const char* name;
    std::function<void(const QString& path)> lose;
};

void openAndClose(const QString& file)
{
    QFile(file).open(QIODevice::ReadOnly);
}

const HoldLoss kHoldLosses[] = {
    {"a descriptor of the file opened and closed", [](const QString& path) { openAndClose(path); }},
    {"a descriptor of its log's index opened and closed",
     [](const QString& path) { openAndClose(path + QStringLiteral("-shm")); }},
    {"its journals deleted",
     [](const QString& path) {
         QFile::remove(path + QStringLiteral("-wal"));
         QFile::remove(path + QStringLiteral("-shm"));
     }},
};

class LostHoldTest : public TalvoraTest
{
protected:
    QString school(const QString& name) const
    {
        const QString path = homeFile(name);
        Db::Connection made;
        made.open(path);
        made.execScript(QStringLiteral("CREATE TABLE m (k TEXT PRIMARY KEY, given TEXT, other "
                                       "TEXT); INSERT INTO m VALUES ('HQ.1', 'Pat', '');"));
        return path;
    }
    // A connection on `path` with a save of its own copied into the file.
    static void openWithASave(Db::Connection& conn, const QString& path)
    {
        conn.open(path, false);
        conn.execNative(QStringLiteral("UPDATE m SET given = 'Session'"));
        // Until its copy into the file ends, the save is in the log alone.
        conn.checkpointsApart();
    }
    // Another program reads, finds nobody holding the file, and takes the journals away; then
    // it writes the member's other names.
    static void outsideReadsAndWrites(const QString& path, const QString& givenRead)
    {
        EXPECT_EQ(outsideSql(path, QStringLiteral("select given from m")), givenRead);
        outsideSql(path, QStringLiteral("update m set other = 'OUT'"));
    }
    // Every write of `conn` refused for the lost hold; once it closes, the file holds `given` and
    // the other program's write.
    static void expectRefusedAndOutsideWriteKept(Db::Connection& conn, const QString& path,
                                                 const QString& given)
    {
        expectEveryWriteRefused(conn, QStringLiteral("UPDATE m SET given = 'Jo'"),
                                Db::holdLostText());
        conn.close();
        EXPECT_EQ(outsideSql(path, QStringLiteral("select given || '|' || other from m")),
                  given + QStringLiteral("|OUT"));
    }
};

TEST_F(LostHoldTest, EveryWriteAfterTheLossIsRefusedAndAnotherProgramsWriteStays)
{
    int index = 0;
    for (const HoldLoss& c : kHoldLosses) {
        SCOPED_TRACE(c.name);
        const QString path = school(QStringLiteral("case%1.kvd").arg(index++));
        Db::Connection conn;
        openWithASave(conn, path);
        ASSERT_EQ(Db::holdOf(conn.sqlitePath()), Db::Hold::Held);
        ASSERT_EQ(conn.fileLoss(), Db::Connection::FileLoss::None);

        c.lose(path);
        EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::HoldLost);
        outsideReadsAndWrites(path, QStringLiteral("Session"));

        expectRefusedAndOutsideWriteKept(conn, path, QStringLiteral("Session"));
        EXPECT_EQ(outsideSql(path, QStringLiteral("pragma quick_check")), QStringLiteral("ok"));
    }
}

// Another program writes through SQLite beside the connection: rows, and a write long enough
// that it copies its log into the file itself; the connection's own long write is copied apart.
// None of it is taken for a change from outside or a lost hold.
TEST_F(LostHoldTest, AnotherProgramsWritesThroughSqliteKeepTheConnectionWriting)
{
    const QString path = school(QStringLiteral("data.kvd"));
    Db::Connection conn;
    conn.open(path, false);
    conn.execNative(QStringLiteral("CREATE TABLE big (b BLOB)"));
    outsideSql(path, QStringLiteral("update m set other = 'OUT'"));
    EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::None);
    conn.execNative(QStringLiteral("UPDATE m SET given = 'Jo'"));
    const qint64 before = QFileInfo(path).size();
    outsideSql(path, QStringLiteral("insert into big values (randomblob(6000000))"));
    EXPECT_GT(QFileInfo(path).size(), before + 5000000);
    EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::None);
    conn.execNative(QStringLiteral("INSERT INTO big VALUES (randomblob(6000000))"));
    EXPECT_GE(conn.checkpointsApart(), 1);
    EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::None);
    conn.execNative(QStringLiteral("UPDATE m SET given = 'Sam'"));
    EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::None);
    conn.close();
    EXPECT_EQ(outsideSql(path, QStringLiteral("select given || '|' || other || '|' || "
                                              "(select count(*) from big) from m")),
              QStringLiteral("Sam|OUT|2"));
}

// The look reads the kernel's report on the process's own descriptors of the file and its
// index. A system whose /proc does not show the process's locks (another PID namespace's) leaves
// the hold unseen, never lost: saves go on. Locks really dropped are lost.
TEST_F(LostHoldTest, AProcThatDoesNotShowTheProcesssLocksLeavesTheHoldUnseenNeverLost)
{
    const QString path = school(QStringLiteral("listed.kvd"));
    Db::Connection conn;
    conn.open(path, false);
    conn.execNative(QStringLiteral("UPDATE m SET given = 'Session'"));
    conn.checkpointsApart();
    int fdReads = 0;
    const Db::DescriptorReport real = [&](int fd) -> std::optional<QByteArray> {
        ++fdReads;
        QFile report(QStringLiteral("/proc/self/fdinfo/%1").arg(fd));
        if (!report.open(QIODevice::ReadOnly))
            return std::nullopt;
        return report.readAll();
    };
    ASSERT_EQ(Db::holdOf(conn.sqlitePath(), real), Db::Hold::Held);
    EXPECT_GE(fdReads, 2);

    struct Case
    {
        const char* name;
        Db::DescriptorReport read;
        Db::Hold hold;
    };
    const Case cases[] = {
        {"no lock shown",
         [&](int fd) -> std::optional<QByteArray> {
             std::optional<QByteArray> report = real(fd);
             if (report)
                 report->replace("lock:", "");
             return report;
         },
         Db::Hold::Unseen},
        {"no report at all", [](int) -> std::optional<QByteArray> { return std::nullopt; },
         Db::Hold::Unseen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Db::holdOf(conn.sqlitePath(), c.read), c.hold);
    }
    conn.execNative(QStringLiteral("UPDATE m SET given = 'Jo'"));
    EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::None);

    openAndClose(path);
    EXPECT_EQ(Db::holdOf(conn.sqlitePath(), real), Db::Hold::Lost);
    EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::HoldLost);
}

// A folder removed entry by entry takes the journals before the file: a look in between finds
// the hold lost. Once the file itself is gone or another is put there, that is what the
// connection says, and what it refuses a write with.
TEST_F(LostHoldTest, AHoldLostAsTheJournalsWentFirstIsAReplacedFileOnceTheFileGoesToo)
{
    struct Then
    {
        const char* name;
        std::function<void(const QString& path, const QString& older)> change;
    };
    const QString older = school(QStringLiteral("older.kvd"));
    const Then thens[] = {
        {"the file deleted", [](const QString& path, const QString&) { QFile::remove(path); }},
        {"an older copy put in its place",
         [](const QString& path, const QString& copy) {
             QFile::remove(path);
             QFile::copy(copy, path);
         }},
    };
    int index = 0;
    for (const Then& then : thens) {
        SCOPED_TRACE(then.name);
        const QString path = school(QStringLiteral("gone%1.kvd").arg(index++));
        Db::Connection conn;
        openWithASave(conn, path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::HoldLost);

        then.change(path, older);
        EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::Replaced);
        expectEveryWriteRefused(conn, QStringLiteral("UPDATE m SET given = 'Jo'"),
                                Db::movedText(conn.atPath()));
        conn.close();
    }
}

} // namespace
