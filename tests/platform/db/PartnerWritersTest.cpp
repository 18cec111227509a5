// Another SQLite program beside the connection (a scan server, a backup script, staff with the
// sqlite3 shell) writes the school's file and copies its log into it in every way SQLite does,
// from before the connection opens, and stops in the middle of a copy (interrupted, killed),
// while the connection saves: none of it is taken for a lost file, no save is refused, nothing
// beside the file is removed, and every row of both sides is in the file afterwards.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "tests/support/ChildTest.h"
#include "tests/support/OtherSqlite.h"
#include "tests/support/OutsideSql.h"
#include "tests/support/TalvoraTest.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the other program does in one round, around the connection's save of that round
// (`look`: the connection looks at its file, as its watch does every few seconds).
struct OtherWriter
{
    const char* name;
    std::function<void(OtherSqlite& other, int round)> before;
    std::function<void(OtherSqlite& other, int round)> after = {};
    bool looksBetween = false;
};

QString insertRow(int round)
{
    return QStringLiteral("insert into o (v) values ('other %1');").arg(round);
}

QString writeThenCopy(int round, const char* mode)
{
    return insertRow(round) + QStringLiteral("pragma wal_checkpoint(%1);").arg(QLatin1String(mode));
}

const OtherWriter kOtherWriters[] = {
    {"a write", [](OtherSqlite& o, int r) { o.run(insertRow(r)); }},
    {"a write, then a passive copy of its log",
     [](OtherSqlite& o, int r) { o.run(writeThenCopy(r, "PASSIVE")); }},
    {"a write, then a full copy", [](OtherSqlite& o, int r) { o.run(writeThenCopy(r, "FULL")); }},
    {"a write, then a copy that restarts the log",
     [](OtherSqlite& o, int r) { o.run(writeThenCopy(r, "RESTART")); }},
    {"a write, then a copy that empties the log",
     [](OtherSqlite& o, int r) { o.run(writeThenCopy(r, "TRUNCATE")); }},
    {"a vacuum", [](OtherSqlite& o, int r) { o.run(insertRow(r) + QStringLiteral("vacuum;")); }},
    {"its own copies every 10 pages",
     [](OtherSqlite& o, int r) {
         o.run(QStringLiteral("pragma wal_autocheckpoint=10;") + insertRow(r) +
               QStringLiteral("insert into big values (randomblob(60000));"));
     }},
    {"a reader that holds its snapshot across the save, then copies the log",
     [](OtherSqlite& o, int r) {
         o.run(insertRow(r) + QStringLiteral("begin; select count(*) from o;"));
     },
     [](OtherSqlite& o, int r) {
         static const char* const modes[] = {"PASSIVE", "FULL", "RESTART"};
         o.run(
             QStringLiteral("commit; pragma wal_checkpoint(%1);").arg(QLatin1String(modes[r % 3])));
     }},
    {"a writer that goes on after the connection's look",
     [](OtherSqlite& o, int r) { o.run(insertRow(r)); },
     [](OtherSqlite& o, int r) { o.run(writeThenCopy(r + 100, "PASSIVE")); }, true},
};

constexpr int kRounds = 4;

class PartnerWritersTest : public TalvoraTest
{
protected:
    QString school(const QString& name) const
    {
        const QString path = homeFile(name);
        Db::Connection made;
        made.open(path);
        made.execScript(QStringLiteral(
            "CREATE TABLE m (k TEXT PRIMARY KEY, given TEXT); INSERT INTO m VALUES ('HQ.1', "
            "'Pat'); CREATE TABLE o (id INTEGER PRIMARY KEY, v TEXT); CREATE TABLE p (id "
            "INTEGER PRIMARY KEY, v TEXT); CREATE TABLE big (b BLOB);"));
        return path;
    }

    // The rounds of `writer` beside the connection's saves, the connection's file never taken
    // for changed from outside.
    static void runBeside(const OtherWriter& writer, Db::Connection& conn, const QString& path)
    {
        OtherSqlite other(path);
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(round);
            writer.before(other, round);
            if (writer.looksBetween) {
                EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::None);
            }
            if (writer.after && writer.looksBetween)
                writer.after(other, round);
            conn.execNative(QStringLiteral("INSERT INTO p (v) VALUES (?)"),
                            {QStringLiteral("own %1").arg(round)});
            conn.execNative(QStringLiteral("UPDATE m SET given = ?"),
                            {QStringLiteral("round %1").arg(round)});
            if (writer.after && !writer.looksBetween)
                writer.after(other, round);
            EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::None);
        }
    }

    static void expectEveryRow(const OtherWriter& writer, const QString& path)
    {
        const int others = writer.looksBetween ? 2 * kRounds : kRounds;
        EXPECT_EQ(outsideSql(path, QStringLiteral("select (select count(*) from o) || '|' || "
                                                  "(select count(*) from p) || '|' || given || "
                                                  "'|' || (select quick_check from "
                                                  "pragma_quick_check) from m")),
                  QStringLiteral("%1|%2|round %3|ok").arg(others).arg(kRounds).arg(kRounds - 1));
    }
};

TEST_F(PartnerWritersTest, AnotherSqliteProgramsWritesAndCopiesNeverStopASaveAndNoRowIsLost)
{
    int index = 0;
    for (const OtherWriter& writer : kOtherWriters) {
        SCOPED_TRACE(writer.name);
        const QString path = school(QStringLiteral("partner%1.kvd").arg(index++));
        Db::Connection conn;
        conn.open(path, false);
        try {
            runBeside(writer, conn, path);
        } catch (const Db::DbError& e) {
            ADD_FAILURE() << "a save was refused: " << e.message().toStdString();
        }
        conn.close();
        expectEveryRow(writer, path);
    }
}

// The other program at work from before the connection opens, copying its log after each
// write in every way, the connection's saves among its writes.
TEST_F(PartnerWritersTest, AnotherProgramAtWorkFromBeforeTheOpeningStopsNothing)
{
    static const char* const modes[] = {"PASSIVE", "FULL", "RESTART", "TRUNCATE"};
    const QString path = school(QStringLiteral("early.kvd"));
    OtherSqlite other(path);
    other.run(writeThenCopy(0, "TRUNCATE"));
    Db::Connection conn;
    conn.open(path, false);
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        other.run(writeThenCopy(round, modes[round % 4]));
        try {
            conn.execNative(QStringLiteral("INSERT INTO p (v) VALUES ('own')"));
        } catch (const Db::DbError& e) {
            ADD_FAILURE() << "a save was refused: " << e.message().toStdString();
        }
        EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::None);
    }
    conn.close();
    EXPECT_EQ(outsideSql(path, QStringLiteral("select (select count(*) from o) || '|' || (select "
                                              "count(*) from p) || '|' || (select quick_check "
                                              "from pragma_quick_check)")),
              QStringLiteral("%1|%2|ok").arg(kRounds + 1).arg(kRounds));
}

// How the other program's copy of its log into the file stops once it has written a few pages:
// SQLite told to stop (Ctrl+C in the shell), or the program killed.
const char* const kStopEnv = "TALVORA_PARTNER_STOP";
const char* const kFileEnv = "TALVORA_PARTNER_FILE";
constexpr int kPartnerRows = 2000;
constexpr int kPagesBeforeTheStop = 3;

sqlite3* g_partner = nullptr;
ino_t g_partnerFile = 0;
int g_pagesWritten = -1; // below zero: not counting yet
bool g_killAtTheStop = false;

void stopTheCopyAfterAFewPages(int fd)
{
    struct stat st
    {
    };
    if (g_pagesWritten < 0 || ::fstat(fd, &st) != 0 || st.st_ino != g_partnerFile)
        return;
    if (++g_pagesWritten < kPagesBeforeTheStop)
        return;
    if (g_killAtTheStop)
        ::raise(SIGKILL);
    sqlite3_interrupt(g_partner);
}

sqlite3_syscall_ptr g_pwrite = nullptr;
sqlite3_syscall_ptr g_pwrite64 = nullptr;
sqlite3_syscall_ptr g_write = nullptr;

ssize_t countedPwrite(int fd, const void* data, size_t size, off_t at)
{
    const ssize_t written = reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(
        g_pwrite)(fd, data, size, at);
    stopTheCopyAfterAFewPages(fd);
    return written;
}

ssize_t countedPwrite64(int fd, const void* data, size_t size, off64_t at)
{
    const ssize_t written = reinterpret_cast<ssize_t (*)(int, const void*, size_t, off64_t)>(
        g_pwrite64)(fd, data, size, at);
    stopTheCopyAfterAFewPages(fd);
    return written;
}

ssize_t countedWrite(int fd, const void* data, size_t size)
{
    const ssize_t written =
        reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(g_write)(fd, data, size);
    stopTheCopyAfterAFewPages(fd);
    return written;
}

// The other program, run as a child process: it writes rows that fill its log, then copies the
// log into the file and stops after a few pages, as kStopEnv says.
TEST(PartnerCheckpointChild, StopsInTheMiddleOfACopy)
{
    const QByteArray path = qgetenv(kFileEnv);
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as a child of PartnerWritersTest";
    g_killAtTheStop = qgetenv(kStopEnv) == "kill";
    ASSERT_EQ(sqlite3_open(path.constData(), &g_partner), SQLITE_OK);
    const QByteArray rows =
        "pragma busy_timeout=10000; pragma wal_autocheckpoint=0; begin; with recursive n(i) as "
        "(select 1 union all select i + 1 from n where i < " +
        QByteArray::number(kPartnerRows) +
        ") insert into o (v) select 'partner ' || i || ' ' || hex(randomblob(200)) from n; "
        "commit;";
    ASSERT_EQ(sqlite3_exec(g_partner, rows.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(path.constData(), &st), 0);
    g_partnerFile = st.st_ino;
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    g_pwrite = vfs->xGetSystemCall(vfs, "pwrite");
    g_pwrite64 = vfs->xGetSystemCall(vfs, "pwrite64");
    g_write = vfs->xGetSystemCall(vfs, "write");
    vfs->xSetSystemCall(vfs, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&countedPwrite));
    vfs->xSetSystemCall(vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&countedPwrite64));
    vfs->xSetSystemCall(vfs, "write", reinterpret_cast<sqlite3_syscall_ptr>(&countedWrite));
    g_pagesWritten = 0;
    const int rc =
        sqlite3_wal_checkpoint_v2(g_partner, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    EXPECT_GE(g_pagesWritten, kPagesBeforeTheStop);
    EXPECT_EQ(rc, SQLITE_INTERRUPT);
    // Closed, the connection would copy the log again: it goes as the program ends.
    std::fflush(stdout);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST_F(PartnerWritersTest, AnotherProgramsCopyStoppedHalfWayStopsNothingAndKeepsEveryRow)
{
    for (const char* stop : {"interrupt", "kill"}) {
        SCOPED_TRACE(stop);
        const QString path = school(QStringLiteral("stopped-%1.kvd").arg(QLatin1String(stop)));
        Db::Connection conn;
        conn.open(path, false);
        conn.execNative(QStringLiteral("INSERT INTO p (v) VALUES ('own before')"));
        // The connection's own copy has ended: the other program's copy is the one that runs.
        conn.checkpointsApart();

        QProcessEnvironment env = ChildTest::environment();
        env.insert(QString::fromLatin1(kFileEnv), path);
        env.insert(QString::fromLatin1(kStopEnv), QLatin1String(stop));
        QProcess partner;
        partner.setProcessChannelMode(QProcess::MergedChannels);
        ChildTest::start(partner, QStringLiteral("PartnerCheckpointChild.*"), env);
        ASSERT_TRUE(partner.waitForFinished(60000));
        const QString said = QString::fromLocal8Bit(partner.readAll());
        if (QLatin1String(stop) == QLatin1String("kill")) {
            EXPECT_EQ(partner.exitStatus(), QProcess::CrashExit) << said.toStdString();
        } else {
            EXPECT_EQ(partner.exitCode(), 0) << said.toStdString();
        }
        // The other program's log, not yet all in the file, stays beside it.
        EXPECT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 0);

        EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::None);
        try {
            conn.execNative(QStringLiteral("INSERT INTO p (v) VALUES ('own after')"));
        } catch (const Db::DbError& e) {
            ADD_FAILURE() << "a save was refused: " << e.message().toStdString();
        }
        EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::None);
        EXPECT_EQ(conn.scalarNative(QStringLiteral("select count(*) from o")).toInt(),
                  kPartnerRows);
        conn.close();
        EXPECT_EQ(outsideSql(path, QStringLiteral("select (select count(*) from o) || '|' || "
                                                  "(select count(*) from p) || '|' || (select "
                                                  "quick_check from pragma_quick_check)")),
                  QStringLiteral("%1|2|ok").arg(kPartnerRows));
    }
}

} // namespace
