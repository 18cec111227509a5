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

// The kernel writes the list a page at each read, and locks that other processes take or let go
// between two reads shift what follows: a line of this process's may be skipped or read twice.
// A line is never made up, so a list that shows the locks is believed at once, and one that does
// not is read again before the hold is taken for lost.
constexpr int kReadsBeforeLost = 8;

std::optional<QByteArray> processLocks()
{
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

bool listShowsBoth(const QByteArray& all, const QByteArray& file, const QByteArray& index)
{
    const QByteArray pid = QByteArray::number(qint64(::getpid()));
    bool fileLocked = false;
    bool indexLocked = false;
    // "1: POSIX  ADVISORY  READ 4242 08:01:1234 128 128"; a waiting lock reads "1: -> POSIX ...".
    for (const QByteArray& line : all.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() != 8 || f[1] != "POSIX" || f[4] != pid)
            continue;
        const QByteArray inode = f[5].mid(f[5].lastIndexOf(':') + 1);
        fileLocked = fileLocked || inode == file;
        indexLocked = indexLocked || inode == index;
    }
    return fileLocked && indexLocked;
}

} // namespace

bool holdsLocks(const QString& path)
{
    return holdsLocks(path, processLocks);
}

bool holdsLocks(const QString& path, const LockListReader& read)
{
    const QByteArray file = inodeOf(path);
    const QByteArray index = inodeOf(path + QStringLiteral("-shm"));
    if (file.isEmpty() || index.isEmpty())
        return false;
    for (int reads = 0; reads < kReadsBeforeLost; ++reads) {
        const std::optional<QByteArray> all = read();
        // A system without the list cannot tell: the hold is taken as kept.
        if (!all || listShowsBoth(*all, file, index))
            return true;
    }
    return false;
}

} // namespace Db
