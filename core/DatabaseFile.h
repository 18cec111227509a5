// The checks that stand between the stored database location and an open connection: the
// folder and the file can be written, the file is a Talvora database, and no other program
// holds it. Each failure is a talvora::Error whose message names the file and says what to
// do. Nothing here changes a file it has not recognised.
#pragma once

#include <QString>
#include <QVariant>

namespace Db {
class Connection;
class DbError;
} // namespace Db

namespace DatabaseFile {

// Creates a new database at `path` when no file is there (the copy that loses a race with
// another copy keeps the winner's file); raises when the folder or the file is read-only or
// is not what it should be (naming what it is instead: a folder, a FIFO, a device, a socket),
// or when this user may not read it.
void prepare(const QString& path);
// The "DB Version" of the Talvora database at `path` (Null when it has none), read without
// writing anything; raises when the file is empty, not SQLite or holds none of the program's
// tables.
QVariant recognise(const QString& path);
// Raises when the open connection cannot start a write: another program holds the database
// past the busy timeout, or it cannot be written.
void requireWritable(Db::Connection& conn, const QString& path);
// The message for a database error met while opening `path`.
QString describe(const Db::DbError& error, const QString& path);

// True when the permission bits give this user write access; for the owner, root included,
// the owner's bit decides, so that a file marked read-only is treated as read-only by all.
bool writableByMode(const QString& path);
// The same for reading: a file of mode 000 is unreadable to all.
bool readableByMode(const QString& path);

} // namespace DatabaseFile
