// Another SQLite program beside the connection (a scan server, a backup script, staff with the
// sqlite3 shell) writes the school's file and copies its log into it in every way SQLite does,
// while the connection saves: none of it is taken for a file changed from outside, no save is
// refused, and every row of both sides is in the file afterwards. A copy written over the file in
// place is still told from that.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "tests/support/OtherSqlite.h"
#include "tests/support/OutsideSql.h"
#include "tests/support/SchoolFileChanges.h"
#include "tests/support/TalvoraTest.h"

#include <QFile>
#include <functional>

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

// The other program's copies do not hide a copy written over the file in place meanwhile.
TEST_F(PartnerWritersTest, ACopyWrittenOverTheFileBesideAnotherProgramsCopiesIsStillFound)
{
    const QString path = school(QStringLiteral("data.kvd"));
    const QString older = homeFile(QStringLiteral("older.kvd"));
    QFile::copy(path, older);
    Db::Connection conn;
    conn.open(path, false);
    {
        OtherSqlite other(path);
        other.run(writeThenCopy(1, "PASSIVE"));
        conn.execNative(QStringLiteral("UPDATE m SET given = 'Jo'"));
        other.run(writeThenCopy(2, "FULL"));
        EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::None);
    }
    conn.checkpointsApart();
    runOutside(QStringLiteral("cp"), {older, path});
    EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::Replaced);
    conn.close();
    EXPECT_EQ(outsideSql(path, QStringLiteral("select given || '|' || (select count(*) from o) "
                                              "from m")),
              QStringLiteral("Pat|0"));
}

} // namespace
