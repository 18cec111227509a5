#include "platform/db/OwnWrites.h"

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
    std::optional<FileState> file;
    std::optional<FileState> log;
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

QString logOf(const QString& path)
{
    return path + QStringLiteral("-wal");
}

void recordLocked(Recorded& r, const QString& path)
{
    r.file = fileStateOf(path);
    r.log = fileStateOf(logOf(path));
}

// Whether the log was written since: its length and modified time. Its changed time is not
// the mark: SQLite run as root gives the log its owner again each time it opens it.
bool sameWrites(const std::optional<FileState>& now, const std::optional<FileState>& then)
{
    if (!now || !then)
        return now.has_value() == then.has_value();
    return now->size == then->size && now->modifiedNs == then->modifiedNs;
}

// Whether the file changed since the record while its log did not; a change that came with the
// log's becomes the record.
bool findOutsideChange(Recorded& r, const QString& path)
{
    if (r.outside)
        return true;
    // An own write still runs: nothing to tell yet.
    if (r.writing > 0 || fileStateOf(path) == r.file)
        return false;
    if (!sameWrites(fileStateOf(logOf(path)), r.log)) {
        recordLocked(r, path);
        return false;
    }
    r.outside = true;
    return true;
}

} // namespace

std::optional<FileState> fileStateOf(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileState{qint64(st.st_size),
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
    if (it != all.byFile.end() && it->writing == 0)
        recordLocked(*it, path);
}

bool changedOutside(const QString& path)
{
    Records& all = records();
    const std::lock_guard lock(all.mutex);
    const auto it = all.byFile.find(keyOf(path));
    return it != all.byFile.end() && findOutsideChange(*it, path);
}

} // namespace OwnWrites
} // namespace Db
