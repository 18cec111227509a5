// A write that fails on the disk or on the rights to it (full, read-only, not allowed, I/O) is
// told in the user's words, naming the file and what to do, with nothing saved; SQLite's own
// text goes to the log.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "tests/support/TalvoraTest.h"

#include <QDir>
#include <QStringList>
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

} // namespace
