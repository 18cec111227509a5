// The error of a failed SQLite call. A file found damaged on the way (SQLITE_CORRUPT,
// SQLITE_NOTADB) gets a message that names it and tells the user to restore a copy, whatever
// window met the damage; a commit its write gate refused (Db::WriteGate) gets the gate's reason;
// a write on a file moved away (Db::hasMoved) says so; a full disk, a read-only file, missing
// rights and I/O errors are told in the user's words (diskText), a failed flush as a change that
// may or may not have been saved; every other failure keeps SQLite's own text.
#pragma once

#include "platform/db/DbError.h"

struct sqlite3;

namespace Db {

DbError sqliteError(sqlite3* db, int code, const QString& message, const QString& sql = {});

// "The database '<path>' is damaged: <what>. ..." with what to do.
QString damagedText(const QString& path, const QString& what);
// A failure of the disk or of the rights on it (full, read-only, not allowed, I/O) in the user's
// words, naming the file and what to do; empty for any other code. A cause found beside the file
// (Db::troubleText) is named in place of the plain words. SQLite's own text is for the log.
QString diskText(int code, const QString& path, int sysErrno = 0);
// A commit whose flush to disk failed: it may be in the file after a crash, or not.
QString unflushedText(const QString& path);
// The file turned out damaged while it was read or written.
bool isDamaged(const DbError& error);

} // namespace Db
