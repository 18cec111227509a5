#include "platform/db/HeldLocks.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace Db {
namespace {

// "08:01:1234", as /proc/locks names the file at `path`; empty when it is not there.
QByteArray lockedFileName(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QString::asprintf("%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                             static_cast<unsigned long long>(st.st_ino))
        .toLatin1();
}

QByteArray processLocks()
{
    // Read whole in one go: the kernel makes the list as it is read.
    const int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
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
    const QByteArray file = lockedFileName(path);
    const QByteArray index = lockedFileName(path + QStringLiteral("-shm"));
    if (file.isEmpty() || index.isEmpty())
        return false;
    const QByteArray pid = QByteArray::number(qint64(::getpid()));
    bool fileLocked = false;
    bool indexLocked = false;
    // "1: POSIX  ADVISORY  READ 4242 08:01:1234 128 128"; a waiting lock reads "1: -> POSIX ...".
    for (const QByteArray& line : processLocks().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() != 8 || f[1] != "POSIX" || f[4] != pid)
            continue;
        fileLocked = fileLocked || f[5] == file;
        indexLocked = indexLocked || f[5] == index;
    }
    return fileLocked && indexLocked;
}

} // namespace Db
