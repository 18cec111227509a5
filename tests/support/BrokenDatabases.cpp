/*
 * Builds the home folders a start-up is tried on, each paired with a part of the message it should
 * give. A recipe gets a root folder, fills `home` beneath it and returns the home, the path to
 * watch and, for the lock, an open connection. Recipes that put something at the database's path
 * go through homeWith, and those that need a real database start from copySchemaDatabase and then
 * change or damage the copy. Building the table touches no disk: a recipe runs when its `prepare`
 * is called. bytesOf reads a path's contents for comparison before and after.
 */
#include "tests/support/BrokenDatabases.h"

#include "platform/db/Connection.h"
#include "tests/support/SchemaTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
QString databaseIn(const QString& home)
{
    return QDir(home).filePath(QStringLiteral("data.kvd"));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A socket's node at `path`, left when the socket is closed.
void makeSocket(const QString& path)
{
    // Zeroed first, because the name is copied without an ending zero and the bytes after it must
    // supply one.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // A name as long as sun_path would leave no room for that zero: with 108 bytes, as on Linux,
    // 107 fit and 108 make no socket.
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return;
    std::copy(name.cbegin(), name.cend(), address.sun_path);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(socket);
}

// The folder is made before `make` runs, since neither QFile nor SQLite creates missing parents.
// `make` gets the path of a database that this function has not created. The result watches that
// path and holds no connection; a recipe that needs otherwise changes the returned value.
PreparedHome homeWith(const QString& root, const std::function<void(const QString&)>& make)
{
    const QString home = QDir(root).filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    make(databaseIn(home));
    return {home, databaseIn(home), nullptr};
}

// A copy of the schema's database changed by `sql`, kept with a rollback journal, so that a switch
// to the program's own journal would show in its bytes.
PreparedHome withChange(const QString& root, const QString& sql)
{
    return homeWith(root, [sql](const QString& path) {
        copySchemaDatabase(path, sql + QStringLiteral(";PRAGMA journal_mode=DELETE"));
    });
}

PreparedHome withVersion(const QString& root, const char* version)
{
    return homeWith(root, [version](const QString& path) {
        // The version goes between quotes in the SQL text itself, so it must hold no single quote.
        // The update changes a row that is there and inserts none.
        copySchemaDatabase(path, QStringLiteral("update [System Variables] set value='%1' where "
                                                "variable='DB Version'")
                                     .arg(QLatin1String(version)));
    });
}
} // namespace

// Looks up the table's root page in SQLite's own schema table, then overwrites just that page
// through a plain file. `sql` runs before the lookup, so the page found is the one in use after
// the change.
PreparedHome homeWithSpoiledTable(const QString& root, const char* table, const QString& sql)
{
    // In the program's own journal already, as a school's file is: opening it changes none of
    // its bytes.
    PreparedHome prepared =
        homeWith(root, [sql](const QString& path) { copySchemaDatabase(path, sql); });
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        // Confined to this block, so that the connection is gone before the file is opened again
        // below: closing a second descriptor would drop the locks this process holds on the file.
        Db::Connection conn;
        conn.openToLook(prepared.watched);
        page = conn.scalarNative(QStringLiteral("select rootpage from sqlite_master where "
                                                "type='table' and name=?1"),
                                 {QLatin1String(table)})
                   .toLongLong();
        pageSize = conn.scalarNative(QStringLiteral("PRAGMA page_size")).toLongLong();
    }
    QFile file(prepared.watched);
    // Pages count from 1, so page 5 of 4096 bytes starts at byte 16384. Page 1 is left alone
    // because it holds the file's header, and without it the file would be no database at all; 0
    // means no page was found. A b-tree page starts with its type, 2, 5, 10 or 13, and 0xAB is
    // none of them, so SQLite reports damage when it reads the page.
    if (page > 1 && file.open(QIODevice::ReadWrite) && file.seek((page - 1) * pageSize))
        file.write(QByteArray(pageSize, char(0xAB)));
    return prepared;
}

void copySchemaDatabase(const QString& path, const QString& sql)
{
    // QFile::copy does not replace an existing file, so `path` must be free. It also carries the
    // template's permissions over, and a write-protected template would give a copy that `sql`
    // could not change.
    QFile::copy(SchemaTest::templatePath(), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Db::Connection conn;
    conn.open(path, false);
    // The copy has been opened even when there is nothing to run, so whatever opening does to a
    // file is done before a test looks at it.
    if (!sql.isEmpty())
        conn.execScript(sql);
}

QByteArray bytesOf(const QString& path)
{
    // Read by another program: a descriptor of a school's file opened and closed here would
    // take this process's locks on it with it.
    QProcess reader;
    reader.start(QStringLiteral("cat"), {path});
    reader.waitForFinished(30000);
    // cat also fails on a folder or a file it may not read, so "<missing>" covers those too. An
    // empty file gives an empty array and stays distinct from them.
    return reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0
               ? reader.readAllStandardOutput()
               : QByteArray("<missing>");
}

// Built once, on the first call, and kept until the program ends, so references to its entries
// stay valid. A recipe keeps nothing between calls and can run again under another root.
const std::vector<BrokenDatabase>& brokenDatabases()
{
    static const std::vector<BrokenDatabase> cases = {
        {"an empty file", "is not a Talvora database: it is empty", false,
         [](const QString& root) {
             // Opening for writing creates the file, so no bytes still leave a file of length
             // zero.
             return homeWith(root, [](const QString& path) { writeFile(path, {}); });
         }},
        {"random bytes", "is not a Talvora database: it is not a database file", false,
         [](const QString& root) {
             return homeWith(root, [](const QString& path) {
                 // The fixed seed gives the same bytes on each run, so a failure can be repeated.
                 QRandomGenerator random(14);
                 QByteArray bytes(8192, '\0');
                 for (char& b : bytes)
                     b = char(random.bounded(256));
                 writeFile(path, bytes);
             });
         }},
        {"SQLite with no tables", "holds none of Talvora's tables", false,
         [](const QString& root) {
             return homeWith(root, [](const QString& path) {
                 Db::Connection conn;
                 conn.open(path);
                 conn.execNative(QStringLiteral("PRAGMA journal_mode=DELETE"));
                 // Storing a user version makes SQLite write the header page. A new database with
                 // nothing stored may stay at zero bytes, which is the empty file's case.
                 conn.execNative(QStringLiteral("PRAGMA user_version=7"));
             });
         }},
        {"DB Version 9.9.9", "was made by a newer version of Talvora", false,
         [](const QString& root) { return withVersion(root, "9.9.9"); }},
        {"DB Version 3.3.1", "please run the data upgrader", false,
         [](const QString& root) { return withVersion(root, "3.3.1"); }},
        {"a home that is a file", "is a file, not a folder", false,
         [](const QString& root) {
             // The home itself is watched, since no database can lie beneath a file. Nothing here
             // makes `root`, so it must exist.
             const QString home = QDir(root).filePath(QStringLiteral("home"));
             writeFile(home, "notes\n");
             return PreparedHome{home, home, nullptr};
         }},
        // Checked by the permission bits, so that a test run as root sees it too.
        {"a read-only home folder", "is read-only, so Talvora cannot use its database", false,
         [](const QString& root) {
             const QString home = QDir(root).filePath(QStringLiteral("home"));
             QDir().mkpath(home);
             // Mode 0500: the folder can be entered and listed, but not added to. It holds no
             // database, so the watched path is missing until something creates it.
             QFile::setPermissions(home, QFile::ReadOwner | QFile::ExeOwner);
             return PreparedHome{home, databaseIn(home), nullptr};
         }},
        // Damaged inside, or missing what the program needs: refused before anything is written,
        // so that the journal mode, the schema and the site code stay as they were.
        {"a spoiled root page of a table the start-up reads", "is damaged: the table [Members]",
         false, [](const QString& root) { return homeWithSpoiledTable(root, "Members"); }},
        {"a spoiled root page of the system variables", "is damaged: the table [System Variables]",
         false, [](const QString& root) { return homeWithSpoiledTable(root, "System Variables"); }},
        {"a dropped table", "lacks the table [ledger], which this version of Talvora needs", false,
         [](const QString& root) { return withChange(root, QStringLiteral("DROP TABLE ledger")); }},
        {"a renamed column", "lacks the column [Surname] of the table [Members]", false,
         [](const QString& root) {
             return withChange(root, QStringLiteral("ALTER TABLE Members RENAME COLUMN Surname TO "
                                                    "[Family Name]"));
         }},
        {"no site code", "lacks the system variable \"Site Code\"", false,
         [](const QString& root) {
             // The whole row goes, not just its value. SQLite ignores case in column names, so
             // this is the column withVersion calls `variable`.
             return withChange(root, QStringLiteral("DELETE FROM [System Variables] WHERE "
                                                    "Variable='Site Code'"));
         }},
        {"a read-only data.kvd", "is read-only. Talvora needs to write to it", false,
         [](const QString& root) {
             PreparedHome prepared =
                 homeWith(root, [](const QString& path) { copySchemaDatabase(path, QString()); });
             // Set after the copy, which has to be writable while it is prepared. The folder keeps
             // its own mode, so the file alone is read-only.
             QFile::setPermissions(prepared.watched, QFile::ReadOwner | QFile::ReadGroup);
             return prepared;
         }},
        // What is there is named: a path that is no file is never opened, not even to look.
        {"a folder", "it is a folder, not a file", false,
         [](const QString& root) {
             return homeWith(root, [](const QString& path) { QDir().mkpath(path); });
         }},
        {"a FIFO", "it is a FIFO (a named pipe), not a file", false,
         [](const QString& root) {
             PreparedHome prepared = homeWith(root, [](const QString& path) {
                 ::mkfifo(QFile::encodeName(path).constData(), 0600);
             });
             // Reading the FIFO would wait for a writer: the folder is watched instead.
             prepared.watched = prepared.home;
             return prepared;
         }},
        {"a socket", "it is a socket, not a file", false,
         [](const QString& root) {
             return homeWith(root, [](const QString& path) { makeSocket(path); });
         }},
        {"a device", "it is a character device, not a file", false,
         [](const QString& root) {
             // A symbolic link is enough, as a check that follows it finds the device; making a
             // device node would need root's rights.
             return homeWith(
                 root, [](const QString& path) { QFile::link(QStringLiteral("/dev/null"), path); });
         }},
        // Checked by the permission bits, so that a test run as root sees it too.
        {"a data.kvd of mode 000", "there is no permission to read it", false,
         [](const QString& root) {
             PreparedHome prepared =
                 homeWith(root, [](const QString& path) { copySchemaDatabase(path, QString()); });
             // An empty set clears every permission bit. It comes last, because copySchemaDatabase
             // opens the file.
             QFile::setPermissions(prepared.watched, {});
             return prepared;
         }},
        {"a database locked by another program", "is in use by another program", true,
         [](const QString& root) {
             PreparedHome prepared =
                 homeWith(root, [](const QString& path) { copySchemaDatabase(path, QString()); });
             prepared.holder = std::make_shared<Db::Connection>();
             prepared.holder->open(prepared.watched, false);
             // The transaction is left open on purpose: its lock lasts as long as the connection,
             // so the caller must keep the PreparedHome, or a copy sharing `holder`, until the
             // start-up has been refused.
             prepared.holder->execScript(QStringLiteral("BEGIN EXCLUSIVE"));
             return prepared;
         }},
    };
    return cases;
}
