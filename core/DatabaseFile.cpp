/*
 * Stands between a stored path and a usable connection, turning what goes wrong into a message the
 * user can act on. prepare works from the path, its links, file type and permission bits, and has
 * a new database made when no file is there. recognise then reads an existing file through SQLite
 * to tell whether it is this program's, and requireWritable tries a transaction on a connection
 * that is already open. Failures found here leave through fail as talvora::Error, with database
 * errors put into words by describe first. No state is kept between calls, so each answer holds
 * only for the moment it was asked.
 */
#include "core/DatabaseFile.h"

#include "core/DatabaseCheck.h"
#include "core/NewDatabase.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqliteError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace DatabaseFile {
namespace {

// Being noreturn, it lets recognise end its catch block without a value to return.
[[noreturn]] void fail(const QString& message)
{
    throw talvora::Error(message);
}

// The text promises that the file was left as it is, so call this only before anything has been
// written to it.
[[noreturn]] void notTalvora(const QString& path, const QString& why)
{
    fail(QStringLiteral("The file '%1' is not a Talvora database: %2. It was left as it is. "
                        "Choose the school's database, or start Talvora with a new home folder "
                        "to create a new one.")
             .arg(QDir::toNativeSeparators(path), why));
}

// What a path that is there but is no plain file is, in the user's words; empty for a file.
QString kindOfNonFile(const QString& path)
{
    struct stat st
    {
    };
    // stat follows links, so a link to a folder is reported as a folder. A path that cannot be
    // looked up gives the same empty answer as a plain file; prepare has already dealt with
    // missing files by then.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("a FIFO (a named pipe)");
    if (S_ISCHR(st.st_mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(st.st_mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("a socket");
    return QStringLiteral("something other than a file");
}

bool inGroup(gid_t group)
{
    // Asked separately because POSIX leaves open whether getgroups lists the effective group.
    if (group == ::getegid())
        return true;
    gid_t groups[256];
    const int count = ::getgroups(256, groups);
    for (int i = 0; i < count; ++i) {
        if (groups[i] == group)
            return true;
    }
    return false;
}

// Whether the permission bits of the owner, the group or the others, whichever this user is,
// allow; the kernel still has its say (a read-only mount, an access list).
bool allowedByMode(const QString& path, mode_t owner, mode_t group, mode_t others, int access)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::stat(name.constData(), &st) != 0)
        return false;
    // Only one class of bits counts, as in the kernel's own rule: an owner whose bit is missing is
    // refused even if the group's bit is set. With mode 0640, a group member gets 0640 & 0040,
    // which allows reading, but 0640 & 0020 is 0, which refuses writing.
    bool allowed = false;
    if (st.st_uid == ::geteuid())
        allowed = st.st_mode & owner;
    else if (inGroup(st.st_gid))
        allowed = st.st_mode & group;
    else
        allowed = st.st_mode & others;
    return allowed && ::access(name.constData(), access) == 0;
}

// A symbolic link that reaches no file: one whose target is missing, or a loop of links. Named
// as such, since to every other check it looks like a file that is missing or cannot be read.
void requireLinkReachesFile(const QString& path, const QString& what)
{
    const QFileInfo link(path);
    if (!link.isSymLink())
        return;
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return;
    // Kept at once, since the Qt calls below may overwrite errno before it is compared.
    const int why = errno;
    const QString shown = QDir::toNativeSeparators(path);
    const QString target = QDir::toNativeSeparators(link.symLinkTarget());
    if (why == ELOOP) {
        // The three values go in through one arg call, so a path that itself contains "%1" is not
        // filled in a second time.
        fail(QStringLiteral("Talvora cannot open the %1 '%2': it is a symbolic link to '%3', and "
                            "the links from there lead round in a loop back to themselves, so "
                            "they reach no %1. Nothing was changed. Replace the link with the "
                            "school's %1 or with a link to it, then start Talvora again.")
                 .arg(what, shown, target));
    }
    // Other reasons, such as a folder on the way that may not be searched, raise nothing here and
    // are left to the caller's later checks.
    if (why == ENOENT) {
        fail(QStringLiteral("Talvora cannot open the %1 '%2': it is a symbolic link to '%3', "
                            "which does not exist (a dangling link). Nothing was changed and "
                            "nothing was created there. Put the school's %1 back at '%3' (or "
                            "connect the disk that holds it), or replace the link with the %1 "
                            "itself, then start Talvora again.")
                 .arg(what, shown, target));
    }
}

void requireWritableFolder(const QString& path, const QString& folder)
{
    // Comes before exists(), which follows links and would report a dangling folder link as a
    // folder that does not exist.
    requireLinkReachesFile(folder, QStringLiteral("database folder"));
    const QFileInfo info(folder);
    if (!info.exists()) {
        fail(QStringLiteral("The database '%1' cannot be found: its folder '%2' does not exist. "
                            "Check that the disk holding it is connected, then start Talvora "
                            "again.")
                 .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folder)));
    }
    if (!info.isDir()) {
        fail(QStringLiteral("Talvora cannot keep its database '%1': '%2' is a file, not a "
                            "folder. Start Talvora with a home folder that is a folder.")
                 .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folder)));
    }
    // The journal files live beside the database, so the folder must be writable too.
    if (!writableByMode(folder)) {
        fail(QStringLiteral("The folder '%1' is read-only, so Talvora cannot use its database "
                            "'%2' there. Make the folder writable for you, or start Talvora "
                            "with another home folder.")
                 .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(path)));
    }
}

} // namespace

bool writableByMode(const QString& path)
{
    return allowedByMode(path, S_IWUSR, S_IWGRP, S_IWOTH, W_OK);
}

bool readableByMode(const QString& path)
{
    return allowedByMode(path, S_IRUSR, S_IRGRP, S_IROTH, R_OK);
}

void prepare(const QString& path)
{
    const QFileInfo info(path);
    requireWritableFolder(path, info.absolutePath());
    // Must come before the exists() test: a dangling link counts as not existing there, and
    // prepare would go on to create a database for it.
    requireLinkReachesFile(path, QStringLiteral("database"));
    if (!info.exists()) {
        NewDatabase::createUnlessExists(path);
        return;
    }
    // A folder of mode 0755 owned by this user passes both permission tests below, so the kind of
    // the path has to be settled first.
    if (const QString kind = kindOfNonFile(path); !kind.isEmpty())
        notTalvora(path, QStringLiteral("it is %1, not a file").arg(kind));
    // Reading is tested before writing, so a file of mode 000 is reported as unreadable rather
    // than merely read-only.
    if (!readableByMode(path)) {
        fail(QStringLiteral("Talvora cannot read the database '%1': there is no permission to "
                            "read it. Make the file readable and writable for you, then start "
                            "Talvora again.")
                 .arg(QDir::toNativeSeparators(path)));
    }
    if (!writableByMode(path)) {
        fail(QStringLiteral("The database '%1' is read-only. Talvora needs to write to it: make "
                            "the file writable for you, then start Talvora again.")
                 .arg(QDir::toNativeSeparators(path)));
    }
}

QVariant recognise(const QString& path)
{
    // Only SQLite opens the file: closing a descriptor of ours would drop the locks its
    // connections hold on it. Whether it is a database at all is SQLite's answer below.
    const QFileInfo file(path);
    if (!file.isReadable()) {
        fail(QStringLiteral("Talvora cannot read the database '%1': this user may not read it. "
                            "Check the file's permissions.")
                 .arg(QDir::toNativeSeparators(path)));
    }
    // SQLite takes a file of no bytes for a valid database without tables, so emptiness has to be
    // found here to be named.
    if (file.size() == 0)
        notTalvora(path, QStringLiteral("it is empty"));
    try {
        Db::Connection look;
        look.openToLook(path);
        const qint64 tables =
            look.scalarNative(QStringLiteral("select count(*) from sqlite_master where "
                                             "type='table' and lower(name) in "
                                             "('system variables','members')"))
                .toLongLong();
        // Both tables are needed: a file with [members] but no [System Variables] counts 1 and is
        // refused, and the query below could not run on it.
        if (tables < 2)
            notTalvora(path, QStringLiteral("it holds none of Talvora's tables"));
        return look.scalarNative(QStringLiteral("select [Value] from [System Variables] where "
                                                "[Variable]='DB Version' collate nocase"));
    } catch (const Db::DbError& e) {
        // Asked before isDamaged, so that a file of another kind gets this answer even if the
        // damage test would take it too.
        if (e.isNotADatabase())
            notTalvora(path, QStringLiteral("it is not a database file"));
        // Checks the whole file and raises with the tables the damage lies in. If that check finds
        // nothing, it returns, and the first error is described below instead.
        if (Db::isDamaged(e))
            DatabaseCheck::requireWhole(path);
        fail(describe(e, path));
    }
}

void requireWritable(Db::Connection& conn, const QString& path)
{
    try {
        // Rolled back at once, so the trial leaves nothing behind in the database; an error from
        // either step is described the same way.
        conn.beginTrans();
        conn.rollbackTrans();
    } catch (const Db::DbError& e) {
        fail(describe(e, path));
    }
}

QString describe(const Db::DbError& error, const QString& path)
{
    // Its message names the file and says what to do already: it is in the user's words, in
    // whole sentences (SQLite's own texts end without a full stop).
    if ((Db::isDamaged(error) && !error.isNotADatabase()) ||
        error.message().endsWith(QLatin1Char('.')))
        return error.message();
    // The 5 seconds are fixed in the text, not read from the connection: change them together with
    // the busy timeout.
    if (error.isBusy()) {
        return QStringLiteral("The database '%1' is in use by another program, which has held "
                              "it for more than 5 seconds. Close that program or wait until it "
                              "has finished, then start Talvora again.")
            .arg(QDir::toNativeSeparators(path));
    }
    // Only messages without a closing full stop get this far, so the one added here is not
    // doubled: "disk I/O error" ends the sentence as "disk I/O error."
    return QStringLiteral("Talvora could not open the database '%1': %2.")
        .arg(QDir::toNativeSeparators(path), error.message());
}

} // namespace DatabaseFile
