// A write that fails on the disk or on the rights to it (full, read-only, not allowed, I/O) is
// told in the user's words, naming the file and what to do, with nothing saved; SQLite's own
// text goes to the log. A save whose flush to disk failed is told as one that may not have been
// saved: what it wrote may be found after a crash.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "tests/support/OtherSqlite.h"
#include "tests/support/OutsideSql.h"
#include "tests/support/TalvoraTest.h"
#include "tests/support/flushes/FlushCounter.h"

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <cerrno>
#include <sqlite3.h>

namespace {

QStringList* g_diskErrorsLog = nullptr;

void keepLine(QtMsgType, const QMessageLogContext&, const QString& line)
{
    if (g_diskErrorsLog)
        *g_diskErrorsLog << line;
}

class DiskErrorsTest : public TalvoraTest
{
};

TEST_F(DiskErrorsTest, DiskAndRightsFailuresAreToldInTheUsersWordsWithNothingSaved)
{
    struct Case
    {
        const char* name;
        int code;
        const char* says;
        const char* todo;
    };
    const Case cases[] = {
        {"a full disk", SQLITE_FULL, "is full", "Free some space on that disk"},
        {"a read-only file", SQLITE_READONLY, "can only be read", "Check the permissions"},
        {"no right to write", SQLITE_PERM, "may not open or write", "Check the permissions"},
        {"an I/O error", SQLITE_IOERR_WRITE, "could not be read or written",
         "Check that the disk is there and has free space"},
    };
    Db::Connection& conn = db();
    conn.execNative(QStringLiteral("CREATE TABLE t (name TEXT)"));
    conn.execNative(QStringLiteral("INSERT INTO t VALUES ('kept')"));
    const QString file = QDir::toNativeSeparators(conn.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList log;
        g_diskErrorsLog = &log;
        const QtMessageHandler before = qInstallMessageHandler(keepLine);
        QString told;
        try {
            Db::Transaction tx(conn);
            conn.execNative(QStringLiteral("UPDATE t SET name = 'changed'"));
            conn.failStatement(1, c.code);
            conn.execNative(QStringLiteral("INSERT INTO t VALUES ('new')"));
            tx.commit();
        } catch (const Db::DbError& e) {
            told = e.message();
        }
        qInstallMessageHandler(before);
        g_diskErrorsLog = nullptr;
        EXPECT_TRUE(told.contains(QLatin1String(c.says))) << told.toStdString();
        EXPECT_TRUE(told.contains(QLatin1String(c.todo))) << told.toStdString();
        EXPECT_TRUE(told.contains(file)) << told.toStdString();
        EXPECT_TRUE(told.contains(QLatin1String("nothing was saved"))) << told.toStdString();
        const QString sqliteText = QString::fromUtf8(sqlite3_errstr(c.code));
        EXPECT_FALSE(told.contains(sqliteText)) << told.toStdString();
        EXPECT_EQ(log.filter(sqliteText).size(), 1) << log.join('\n').toStdString();
        EXPECT_EQ(conn.scalarNative(QStringLiteral("SELECT group_concat(name) FROM t")).toString(),
                  QStringLiteral("kept"));
    }
}

// The log written but its flush failed (the disk's error, or no room found as it flushed) while
// another program held a snapshot of the file, so that nothing emptied the log: a crash now
// leaves the save in the log, and the next start reads it as stored.
TEST_F(DiskErrorsTest, ASaveWhoseFlushFailedIsToldAsOneThatMayNotHaveBeenSaved)
{
    for (const int error : {EIO, ENOSPC}) {
        SCOPED_TRACE(error);
        const QString path = homeFile(QStringLiteral("flush%1.kvd").arg(error));
        Db::Connection conn;
        conn.open(path);
        conn.execScript(QStringLiteral("CREATE TABLE t (name TEXT); INSERT INTO t VALUES "
                                       "('kept')"));
        conn.checkpointsApart();
        OtherSqlite reader(path);
        reader.run(QStringLiteral("begin; select count(*) from t;"));
        // A save the reader keeps in the log: the next one is added to it, not a new log.
        conn.execNative(QStringLiteral("INSERT INTO t VALUES ('logged')"));
        QString told;
        FlushCounter::failWith(error);
        try {
            Db::Transaction tx(conn);
            conn.execNative(QStringLiteral("INSERT INTO t VALUES ('unflushed')"));
            tx.commit();
        } catch (const Db::DbError& e) {
            told = e.message();
        }
        FlushCounter::failWith(0);
        // What a crash leaves now: the file and its log as they lie (copied by another program:
        // a copy made here would take the connection's locks with it).
        const QString crashed = homeFile(QStringLiteral("crashed%1.kvd").arg(error));
        QProcess::execute(QStringLiteral("cp"), {path, crashed});
        QProcess::execute(QStringLiteral("cp"),
                          {path + QStringLiteral("-wal"), crashed + QStringLiteral("-wal")});
        reader.run(QStringLiteral("commit;"));

        EXPECT_TRUE(told.contains(QLatin1String("it may not have been saved")))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QLatin1String("look whether the change is there")))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QLatin1String("nothing was saved"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QDir::toNativeSeparators(path))) << told.toStdString();
        EXPECT_EQ(outsideSql(crashed, QStringLiteral("select group_concat(name) from t")),
                  QStringLiteral("kept,logged,unflushed"));
    }
}

} // namespace
