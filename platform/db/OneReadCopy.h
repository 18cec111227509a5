// A copy of a database made in one read of it: SQLite's backup of every page in a single step,
// so that the file is read in one short transaction, which another program's checkpoint waits
// for no longer than the copy takes. The copy is a scratch file for a look of this process's own:
// readable by this user alone, a plain file with no journal, never flushed to disk.
#pragma once

#include <QString>

namespace Db {

class Connection;

// Copies the database that `from` has open into a new file at `to`. Returns empty once copied.
// Where the copy finds no room (the free space of its folder is less than the file's size, the
// disk filled up, or the copy would be larger than its disk or this process allows), or its file
// cannot be made (a file already at `to` is left alone), says why, and nothing of it is left.
// Raises DbError on any other failure, the partial copy removed.
QString copyInOneRead(Connection& from, const QString& to);

// Removes the copy at `copy` and the journals SQLite may have made beside it.
void removeCopy(const QString& copy);

} // namespace Db
