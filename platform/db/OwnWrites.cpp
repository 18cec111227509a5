#include "platform/db/OwnWrites.h"

#include "platform/db/HeldLocks.h"
#include "platform/db/MovedFile.h"
#include "platform/db/WalIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <mutex>
#include <sys/stat.h>
#include <utility>

namespace Db {
namespace {

struct Recorded
{
    int connections = 0;
    int writing = 0;
    bool outside = false; // once found, for every connection of the file
    const volatile void* index = nullptr;
    QString indexFile;
    int indexUsers = 0;
    std::optional<Checkpoints> checkpoints;
    std::optional<FileStamp> file;
};

struct Records
{
    std::mutex mutex;
    QHash<QString, Recorded> byFile; // by canonical path: a file rewritten in place keeps it
};

Records& records()
{
    // Never destroyed: a connection still open when the program's statics go (the session's)
    // records its close after them.
    static Records* const r = new Records;
    return *r;
}

QString keyOf(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

// The index is read before the file: a copy that begins in between shows in the index at the
// next look.
void recordLocked(Recorded& r, const QString& path)
{
    r.checkpoints = checkpointsIn(r.index);
    r.file = fileStampOf(path);
}

// Whether the file changed since the record while the index shows no work of SQLite's on it.
bool findOutsideChange(Recorded& r, const QString& path)
{
    if (r.outside)
        return true;
    // An own write still runs: nothing to tell yet.
    if (r.writing > 0)
        return false;
    const std::optional<Checkpoints> before = checkpointsIn(r.index);
    const std::optional<FileStamp> file = fileStampOf(path);
    if (file == r.file) {
        // A copy that has begun shows here before it writes a page.
        r.checkpoints = before;
        return false;
    }
    // A copy holds the checkpoint lock while it writes the file, and sets the index before it
    // lets go, so that one that wrote what was just seen shows now. (The index alone may read
    // as before during a copy: one that follows a rebuild of the index begins where it stood.)
    if ((r.index && checkpointRunsElsewhere(r.indexFile)) ||
        checkpointsIn(r.index) != r.checkpoints) {
        r.checkpoints = before;
        r.file = file;
        return false;
    }
    r.outside = true;
    return true;
}

// The path as a canonical one, its folder resolved when the file is not there.
QString canonicalOf(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + info.fileName();
}

} // namespace

std::optional<FileStamp> fileStampOf(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileStamp{qint64(st.st_size),
                     qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                     qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

namespace OwnWrites {

void watch(const QString& file)
{
    if (file.isEmpty())
        return;
    Records& all = records();
    const std::lock_guard lock(all.mutex);
    Recorded& r = all.byFile[file];
    // A later connection finds the record kept: a change before it opened is still told.
    if (r.connections++ == 0)
        recordLocked(r, file);
}

void forget(const QString& file)
{
    Records& all = records();
    const std::lock_guard lock(all.mutex);
    const auto it = all.byFile.find(file);
    if (it != all.byFile.end() && --it->connections <= 0 && it->writing == 0)
        all.byFile.erase(it);
}

void useIndex(const QString& file, const volatile void* index, const QString& indexFile)
{
    if (!index)
        return;
    Records& all = records();
    const std::lock_guard lock(all.mutex);
    const auto it = all.byFile.find(file);
    if (it == all.byFile.end())
        return;
    // The process maps a file's index once, for all its connections.
    if (it->indexUsers++ == 0 || it->index != index) {
        it->index = index;
        it->indexFile = indexFile;
        recordLocked(*it, file);
    }
}

void dropIndex(const QString& file)
{
    Records& all = records();
    const std::lock_guard lock(all.mutex);
    const auto it = all.byFile.find(file);
    if (it != all.byFile.end() && it->indexUsers > 0 && --it->indexUsers == 0)
        it->index = nullptr;
}

Writing::Writing(QString path) : m_path(std::move(path))
{
    Records& all = records();
    const std::lock_guard lock(all.mutex);
    const auto it = all.byFile.find(keyOf(m_path));
    if (it == all.byFile.end())
        return;
    // What was changed before it must not pass for the program's own.
    m_outside = findOutsideChange(*it, m_path);
    ++it->writing;
}

Writing::~Writing()
{
    Records& all = records();
    const std::lock_guard lock(all.mutex);
    const auto it = all.byFile.find(keyOf(m_path));
    if (it == all.byFile.end())
        return;
    it->writing = qMax(0, it->writing - 1);
    recordLocked(*it, m_path);
}

void record(const QString& path)
{
    Records& all = records();
    const std::lock_guard lock(all.mutex);
    const auto it = all.byFile.find(keyOf(path));
    if (it == all.byFile.end() || it->writing > 0)
        return;
    // A commit in the log's mode wrote the log alone: a change of the file before it is not its.
    if (!it->index || !findOutsideChange(*it, path))
        recordLocked(*it, path);
}

bool changedOutside(const QString& path)
{
    Records& all = records();
    const std::lock_guard lock(all.mutex);
    const auto it = all.byFile.find(keyOf(path));
    return it != all.byFile.end() && findOutsideChange(*it, path);
}

QString openFileNamedBy(const QString& path)
{
    const QString wanted = canonicalOf(path);
    const std::optional<FileId> id = fileIdOf(path);
    Records& all = records();
    const std::lock_guard lock(all.mutex);
    for (auto it = all.byFile.cbegin(); it != all.byFile.cend(); ++it) {
        for (const char* ending : {"", "-wal", "-shm", "-journal"}) {
            const QString named = it.key() + QLatin1String(ending);
            if (named == wanted || (id && fileIdOf(named) == id))
                return it.key();
        }
    }
    return {};
}

} // namespace OwnWrites
} // namespace Db
