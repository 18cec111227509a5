#include "platform/db/HeldLocks.h"

#include "platform/base/LogCategories.h"
#include "platform/db/MovedFile.h"

#include <QFile>
#include <QLoggingCategory>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Db {
namespace {

std::optional<QByteArray> kernelReport(int fd)
{
    const QByteArray name = "/proc/self/fdinfo/" + QByteArray::number(fd);
    const int info = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (info < 0)
        return std::nullopt;
    QByteArray all;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::read(info, chunk, sizeof chunk)) > 0)
        all.append(chunk, got);
    ::close(info);
    return all;
}

bool reportsLock(const std::optional<QByteArray>& report)
{
    return report && (report->startsWith("lock:") || report->contains("\nlock:"));
}

// The descriptors this process holds open on each file of `ids` (a file not there: none), in
// their order; nothing when the process's own descriptors cannot be listed. One pass over them
// serves every file of a look.
std::optional<std::vector<std::vector<int>>>
descriptorsOf(const std::vector<std::optional<FileId>>& ids)
{
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return std::nullopt;
    std::vector<std::vector<int>> found(ids.size());
    while (const dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        struct stat st
        {
        };
        if (end == entry->d_name || *end != '\0' || ::fstat(int(fd), &st) != 0)
            continue;
        const FileId id{quint64(st.st_dev), quint64(st.st_ino)};
        for (size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] == id)
                found[i].push_back(int(fd));
        }
    }
    ::closedir(fds);
    return found;
}

// Whether the reports show a lock this process took: tried once on a file of its own.
bool locksShown(const DescriptorReport& read)
{
    std::FILE* own = std::tmpfile();
    if (!own)
        return false;
    struct flock lock
    {
    };
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;
    const bool shown = ::fcntl(fileno(own), F_SETLK, &lock) == 0 && reportsLock(read(fileno(own)));
    std::fclose(own);
    return shown;
}

// Whether one of the descriptors shows a lock.
bool lockedThrough(const std::vector<int>& fds, const DescriptorReport& read)
{
    for (const int fd : fds) {
        if (reportsLock(read(fd)))
            return true;
    }
    return false;
}

Hold unseen()
{
    static std::atomic_bool logged = false;
    if (!logged.exchange(true))
        qCWarning(lcDb) << "this system does not show the process's locks: a lost hold on the "
                           "database will not be noticed";
    return Hold::Unseen;
}

} // namespace

Hold holdOf(const QString& file)
{
    // Asked once: the system does not change its mind.
    static const bool shown = locksShown(kernelReport);
    return shown ? holdOf(file, kernelReport) : unseen();
}

Hold holdOf(const QString& file, const DescriptorReport& read)
{
    const auto fds = descriptorsOf({fileIdOf(file), fileIdOf(file + QStringLiteral("-shm"))});
    if (!fds)
        return unseen();
    if (lockedThrough((*fds)[0], read) && lockedThrough((*fds)[1], read))
        return Hold::Held;
    return locksShown(read) ? Hold::Lost : unseen();
}

bool lockedByAnother(const QString& path)
{
    const std::optional<FileId> id = fileIdOf(path);
    if (!id)
        return false;
    const auto fds = descriptorsOf({id});
    if (!fds || fds->front().empty())
        return false;
    struct flock lock
    {
    };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // The locks of this process never stand in the way of its own ask.
    return ::fcntl(fds->front().front(), F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

} // namespace Db
