// Whether this process still holds the locks SQLite keeps on an open file in WAL mode: a shared
// lock on the file and one on its log's index (the -shm beside it). Closing any other descriptor
// of either file in this process drops them all; another program then takes the file for unused,
// empties and deletes the log under this process's feet, and this process's next write would put
// back pages it read before the other program's commit. The kernel lists the locks by process and
// file in /proc/locks; a lock of this process's own is not seen by asking for a conflicting one.
#pragma once

#include <QString>

namespace Db {

bool holdsLocks(const QString& path);

} // namespace Db
