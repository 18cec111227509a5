/*
 * Turns a failed SQLite call into the DbError the user sees. sqliteError() tries the causes from
 * the most specific to the most general: a moved file, a refused commit, damage, a file that
 * cannot be opened, a failed flush, then diskText(). The first that matches decides the message,
 * and when none has words for the code the caller's text stays. Codes are compared whole where the
 * extended code matters, and by their low byte where the family is enough.
 */
#include "platform/db/SqliteError.h"

#include "platform/base/LogCategories.h"
#include "platform/db/FileTrouble.h"
#include "platform/db/MovedFile.h"
#include "platform/db/WriteGate.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace Db {

QString damagedText(const QString& path, const QString& what)
{
    return QStringLiteral("The database '%1' is damaged: %2. Close Talvora and restore a copy of "
                          "the database made before the damage, then start Talvora again.")
        .arg(QDir::toNativeSeparators(path), what);
}

QString diskText(int code, const QString& path, int sysErrno)
{
    // The low byte of an extended code is its primary code: SQLITE_IOERR_FSYNC is 1034, and 1034 &
    // 0xff is 10, SQLITE_IOERR.
    const int primary = code & 0xff;
    // Codes outside these six skip the look at the file and end in the empty default below.
    if (primary == SQLITE_FULL || primary == SQLITE_READONLY || primary == SQLITE_PERM ||
        primary == SQLITE_AUTH || primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR) {
        FileState state = fileStateOf(path, sysErrno);
        // Only a write that failed is put down to the space left.
        if (primary != SQLITE_FULL && primary != SQLITE_IOERR)
            state.freeBytes = -1;
        if (const QString cause = troubleText(path, state); !cause.isEmpty())
            return cause;
    }
    const QString file = QDir::toNativeSeparators(path);
    switch (primary) {
    case SQLITE_FULL:
        return QStringLiteral("The disk that holds the database '%1' is full: nothing was saved. "
                              "Free some space on that disk, then try again.")
            .arg(file);
    case SQLITE_READONLY:
        return QStringLiteral("The database '%1' can only be read (the file or its folder is "
                              "read-only): nothing was saved. Check the permissions of the file "
                              "and its folder, then try again.")
            .arg(file);
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
        return QStringLiteral("Talvora may not open or write the database '%1': nothing was "
                              "saved. Check the permissions of the file and its folder, then try "
                              "again.")
            .arg(file);
    case SQLITE_IOERR:
        return QStringLiteral("The disk that holds the database '%1' could not be read or "
                              "written: nothing was saved. Check that the disk is there and has "
                              "free space, then try again.")
            .arg(file);
    default:
        return {};
    }
}

QString unflushedText(const QString& path)
{
    return QStringLiteral("The disk that holds the database '%1' failed while this change was "
                          "being stored: it may not have been saved. Check that the disk is there "
                          "and has free space, then close Talvora and start it again (it checks "
                          "the file as it starts) and look whether the change is there before you "
                          "enter it again.")
        .arg(QDir::toNativeSeparators(path));
}

bool isDamaged(const DbError& error)
{
    // Masked so that extended forms count too: SQLITE_CORRUPT_VTAB is 267, and 267 & 0xff is 11,
    // SQLITE_CORRUPT.
    const int primary = error.code() & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The moved-file test must come first: such a connection can fail with an interrupt or a refused
// commit, codes that would otherwise get other words. Both leave here as SQLITE_READONLY_DBMOVED,
// not under the code that came in.
DbError sqliteError(sqlite3* db, int code, const QString& message, const QString& sql)
{
    // A connection whose file moved stops its writes by an interrupt or at the commit.
    if (code == SQLITE_READONLY_DBMOVED ||
        (db && isNotedMoved(db) &&
         ((code & 0xff) == SQLITE_INTERRUPT || code == SQLITE_CONSTRAINT_COMMITHOOK)))
        return DbError(db ? notedMovedText(db) : movedText(), SQLITE_READONLY_DBMOVED, sql);
    if (code == SQLITE_CONSTRAINT_COMMITHOOK && db) {
        // Only the write gate turns a commit back.
        const char* file = sqlite3_db_filename(db, "main");
        const QString path = file ? QString::fromUtf8(file) : QString();
        // The gate is asked by canonical path, with links resolved. When it gives no reason, the
        // refusal is put down to a moved file.
        const std::optional<QString> why = WriteGate::refusal(QFileInfo(path).canonicalFilePath());
        return DbError(why.value_or(movedText()), code, sql);
    }
    const DbError plain(message, code, sql);
    // Without a connection there is neither a file to name nor a system error to read, so the
    // caller's text stays.
    if (!db)
        return plain;
    const char* name = sqlite3_db_filename(db, "main");
    const QString file = name ? QString::fromUtf8(name) : QString();
    if (isDamaged(plain))
        return DbError(damagedText(file, message), code, sql);
    const int sysErrno = sqlite3_system_errno(db);
    // Which file could not be opened mid-session is known only from what lies beside it.
    if ((code & 0xff) == SQLITE_CANTOPEN) {
        // Returns either way, so diskText()'s wording for SQLITE_CANTOPEN is not used from here:
        // without a cause found beside the file, the caller's text stays.
        const QString cause = troubleText(file, fileStateOf(file, sysErrno));
        return cause.isEmpty() ? plain : DbError(cause, code, sql);
    }
    // A commit whose log was written but not flushed is lost or kept by chance: kept in the
    // log, it counts as stored once the log is read again after a crash.
    if (code == SQLITE_IOERR_FSYNC || code == SQLITE_IOERR_DIR_FSYNC) {
        qCWarning(lcDb).noquote() << "the database" << file << "was not flushed to disk (" << code
                                  << "):" << message << sql;
        // Must come before diskText(), which sees only SQLITE_IOERR in these codes and would say
        // that nothing was saved.
        return DbError(unflushedText(file), code, sql);
    }
    const QString words = diskText(code, file, sysErrno);
    if (words.isEmpty())
        return plain;
    qCWarning(lcDb).noquote() << "the database" << file << "failed (" << code << "):" << message
                              << sql;
    return DbError(words, code, sql);
}

} // namespace Db
