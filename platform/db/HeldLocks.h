// Whether this process still holds the locks SQLite keeps on an open file in WAL mode: a shared
// lock on the file and one on its log's index (the -shm beside it). Closing any other descriptor
// of either file in this process drops them all; another program then takes the file for unused,
// empties and deletes the log under this process's feet, and this process's next write would put
// back pages it read before the other program's commit. The kernel lists the locks by process and
// file in /proc/locks; a lock of this process's own is not seen by asking for a conflicting one.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace Db {

// The kernel's list of locks read whole, or nothing where the system has no list.
using LockListReader = std::function<std::optional<QByteArray>()>;

bool holdsLocks(const QString& path);
// The same, the list read by `read`: for tests.
bool holdsLocks(const QString& path, const LockListReader& read);

} // namespace Db
