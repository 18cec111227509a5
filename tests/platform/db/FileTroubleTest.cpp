// A failure of the school's file told by its real cause, found beside the file: a journal that is
// a folder, a symbolic link or not ours to write, a path longer than the database can use, a
// nearly full or read-only disk. Each message names the file and what to do, in sentences that
// end in one full stop.
#include "platform/db/FileTrouble.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqliteError.h"
#include "tests/support/TalvoraTest.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <functional>
#include <sqlite3.h>

namespace {

class FileTroubleTest : public TalvoraTest
{
protected:
    // Every sentence ends in one full stop, and the text names the file.
    static void expectWellSaid(const QString& told, const QString& path)
    {
        EXPECT_TRUE(told.contains(QDir::toNativeSeparators(path))) << told.toStdString();
        EXPECT_TRUE(told.endsWith(QLatin1Char('.'))) << told.toStdString();
        EXPECT_FALSE(told.contains(QLatin1String(".."))) << told.toStdString();
    }
};

// What lies beside the file, planted for real, and the words a failure of each SQLite code
// then gets.
TEST_F(FileTroubleTest, WhatLiesBesideTheFileNamesTheCause)
{
    struct Case
    {
        const char* name;
        std::function<void(const QString& path)> plant;
        int code;
        const char* says;
        const char* todo;
    };
    const QString longFolder = QStringLiteral("/") + QString(120, QLatin1Char('f'));
    const Case cases[] = {
        {"a journal that is a folder", [](const QString& p) { QDir().mkpath(p + "-wal"); },
         SQLITE_CANTOPEN, "-wal' of the database", "Move that folder out of the way"},
        {"a journal that is a link",
         [](const QString& p) { QFile::link(p + ".elsewhere", p + "-wal"); }, SQLITE_IOERR,
         "is a symbolic link", "Delete the link"},
        {"a shared-memory file that is a folder",
         [](const QString& p) { QDir().mkpath(p + "-shm"); }, SQLITE_IOERR_SHMOPEN, "-shm'",
         "Move that folder"},
        {"nothing beside it: the open refused", [](const QString&) {}, SQLITE_CANTOPEN,
         "may not open or write", "Check the permissions"},
        {"nothing beside it: the disk failed", [](const QString&) {}, SQLITE_IOERR_WRITE,
         "could not be read or written", "Check that the disk is there"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = homeFile(QStringLiteral("case%1").arg(index++));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/data.kvd");
        QFile(path).open(QIODevice::WriteOnly);
        c.plant(path);
        const QString told = Db::diskText(c.code, path);
        EXPECT_TRUE(told.contains(QLatin1String(c.says))) << told.toStdString();
        EXPECT_TRUE(told.contains(QLatin1String(c.todo))) << told.toStdString();
        expectWellSaid(told, path);
    }
    // A home folder deeper than the database can reach.
    QString deep = homeFile(QStringLiteral("deep"));
    while (deep.toUtf8().size() < 600)
        deep += longFolder;
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString path = deep + QStringLiteral("/data.kvd");
    const QString told = Db::diskText(SQLITE_CANTOPEN, path);
    EXPECT_TRUE(told.contains(QLatin1String("is longer than Talvora can use")))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QLatin1String("permissions"))) << told.toStdString();
    expectWellSaid(told, path);
}

// The causes this process cannot plant for real (it may write anything; its disk is not full).
TEST_F(FileTroubleTest, EachCauseHasItsOwnWords)
{
    const QString path = QStringLiteral("/school/data.kvd");
    struct Case
    {
        const char* name;
        Db::FileState state;
        const char* says; // empty: no cause found
    };
    const Case cases[] = {
        {"a journal not ours to write",
         {.journal = "/school/data.kvd-wal", .journalUnwritable = true},
         "The journal '/school/data.kvd-wal' of the database '/school/data.kvd' is read-only"},
        {"a read-only folder", {.folderUnwritable = true}, "The folder '/school' is read-only"},
        {"50 KB free", {.freeBytes = 50 * 1024}, "is full (50 KB free)"},
        {"no space left", {.freeBytes = 4 << 20, .sysErrno = ENOSPC}, "is full"},
        {"a name too long", {.sysErrno = ENAMETOOLONG}, "is longer than Talvora can use"},
        {"a read-only disk", {.freeBytes = 4 << 20, .sysErrno = EROFS}, "can only be read"},
        {"room enough and nothing in the way", {.freeBytes = 4 << 20, .sysErrno = EIO}, ""},
        {"nothing known", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString told = Db::troubleText(path, c.state);
        if (*c.says == '\0') {
            EXPECT_TRUE(told.isEmpty()) << told.toStdString();
            continue;
        }
        EXPECT_TRUE(told.contains(QLatin1String(c.says))) << told.toStdString();
        EXPECT_TRUE(told.contains(QLatin1String("nothing was saved"))) << told.toStdString();
        expectWellSaid(told, path);
    }
}

// Through the connection's fault hook, as a save meets it: a journal turned into a folder while
// the program runs is named in the save's error, and the file keeps what it had.
TEST_F(FileTroubleTest, ASaveThatFailsNamesTheCauseFoundBesideTheFile)
{
    const QString path = homeFile(QStringLiteral("hooked.kvd"));
    Db::Connection conn;
    conn.open(path);
    conn.execNative(QStringLiteral("PRAGMA journal_mode=DELETE"));
    conn.execNative(QStringLiteral("CREATE TABLE t (name TEXT)"));
    conn.execNative(QStringLiteral("INSERT INTO t VALUES ('kept')"));
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("-journal")));
    QString told;
    try {
        conn.failStatement(1, SQLITE_IOERR_WRITE);
        conn.execNative(QStringLiteral("UPDATE t SET name = 'changed'"));
    } catch (const Db::DbError& e) {
        told = e.message();
    }
    EXPECT_TRUE(told.contains(QStringLiteral("-journal' of the database"))) << told.toStdString();
    expectWellSaid(told, path);
    QDir(path + QStringLiteral("-journal")).removeRecursively();
    EXPECT_EQ(conn.scalarNative(QStringLiteral("SELECT name FROM t")).toString(),
              QStringLiteral("kept"));
}

} // namespace
