#include "platform/db/HeldLocks.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace Db {
namespace {

// The inode number of the file at `path` as /proc/locks writes it last in "08:01:1234"; empty
// when it is not there. The device is left out: a file system may show the kernel one device in
// the list and the program another (btrfs subvolumes).
QByteArray inodeOf(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QByteArray::number(static_cast<unsigned long long>(st.st_ino));
}

std::optional<QByteArray> processLocks()
{
    // Read whole in one go: the kernel makes the list as it is read.
    const int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray all;
    char chunk[8192];
    ssize_t got = 0;
    while ((got = ::read(fd, chunk, sizeof chunk)) > 0)
        all.append(chunk, got);
    ::close(fd);
    return all;
}

} // namespace

bool holdsLocks(const QString& path)
{
    const QByteArray file = inodeOf(path);
    const QByteArray index = inodeOf(path + QStringLiteral("-shm"));
    if (file.isEmpty() || index.isEmpty())
        return false;
    const std::optional<QByteArray> all = processLocks();
    // A system without the list cannot tell: the hold is taken as kept.
    if (!all)
        return true;
    const QByteArray pid = QByteArray::number(qint64(::getpid()));
    bool fileLocked = false;
    bool indexLocked = false;
    // "1: POSIX  ADVISORY  READ 4242 08:01:1234 128 128"; a waiting lock reads "1: -> POSIX ...".
    for (const QByteArray& line : all->split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() != 8 || f[1] != "POSIX" || f[4] != pid)
            continue;
        const QByteArray inode = f[5].mid(f[5].lastIndexOf(':') + 1);
        fileLocked = fileLocked || inode == file;
        indexLocked = indexLocked || inode == index;
    }
    return fileLocked && indexLocked;
}

} // namespace Db
