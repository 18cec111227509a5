// Whether this process still holds the locks SQLite keeps on an open file in WAL mode: a shared
// lock on the file and one on its log's index (the -shm beside it). Closing any other descriptor
// of either file in this process drops them all; another program then takes the file for unused,
// empties and deletes the log under this process's feet, and this process's next write would put
// back pages it read before the other program's commit. The kernel shows the locks taken through
// each of the process's descriptors in /proc/self/fdinfo: the look reads only the descriptors of
// the two files, whatever other programs lock. (A lock of this process's own is not seen by
// asking for a conflicting one.)
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace Db {

enum class Hold
{
    Held,
    Lost,
    // This system does not show the process's locks (a /proc of another PID namespace, none at
    // all): the look cannot tell, and a hold is never taken for lost.
    Unseen
};

// The kernel's report on one descriptor of this process (/proc/self/fdinfo/<fd>), nothing when
// it cannot be read.
using DescriptorReport = std::function<std::optional<QByteArray>(int fd)>;

// The hold on `file`, named as SQLite names it, and its index.
Hold holdOf(const QString& file);
// The same, the reports read by `read`: for tests.
Hold holdOf(const QString& file, const DescriptorReport& read);

// Whether another process holds a lock on the file at `path`, asked through a descriptor of it
// that this process holds open already (none: false).
bool lockedByAnother(const QString& path);

} // namespace Db
