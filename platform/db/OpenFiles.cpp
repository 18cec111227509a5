#include "platform/db/OpenFiles.h"

#include "platform/db/MovedFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <mutex>
#include <optional>

namespace Db::OpenFiles {
namespace {

struct Files
{
    std::mutex mutex;
    QHash<QString, int> connections; // by canonical path
};

Files& files()
{
    // Never destroyed: a connection still open when the program's statics go (the session's)
    // closes after them.
    static Files* const f = new Files;
    return *f;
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

void add(const QString& file)
{
    if (file.isEmpty())
        return;
    Files& all = files();
    const std::lock_guard lock(all.mutex);
    ++all.connections[file];
}

void remove(const QString& file)
{
    Files& all = files();
    const std::lock_guard lock(all.mutex);
    const auto it = all.connections.find(file);
    if (it != all.connections.end() && --*it <= 0)
        all.connections.erase(it);
}

QString namedBy(const QString& path)
{
    const QString wanted = canonicalOf(path);
    const std::optional<FileId> id = fileIdOf(path);
    Files& all = files();
    const std::lock_guard lock(all.mutex);
    for (auto it = all.connections.cbegin(); it != all.connections.cend(); ++it) {
        for (const char* ending : {"", "-wal", "-shm", "-journal"}) {
            const QString named = it.key() + QLatin1String(ending);
            if (named == wanted || (id && fileIdOf(named) == id))
                return it.key();
        }
    }
    return {};
}

} // namespace Db::OpenFiles
