// A file dropped from the page cache, as after the computer started.
#pragma once

#include <QFile>
#include <QString>
#include <fcntl.h>
#include <unistd.h>

namespace PageCache {

// Written back, then dropped from the page cache, so that the next read goes to the disk.
inline bool drop(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR);
    if (fd < 0)
        return false;
    const bool dropped = ::fsync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return dropped;
}

} // namespace PageCache
