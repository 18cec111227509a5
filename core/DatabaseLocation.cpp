#include "core/DatabaseLocation.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace DatabaseLocation {
namespace {
const QString kSettingsName = QStringLiteral("Talvora.conf");

// The path of `path` inside `folder`, when it lies there.
std::optional<QString> insideFolder(const QString& path, const QString& folder)
{
    const QString relative = QDir(QDir::cleanPath(folder)).relativeFilePath(QDir::cleanPath(path));
    if (relative.isEmpty() || relative == QLatin1String("..") ||
        relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative))
        return std::nullopt;
    return relative;
}

// The same, also through the folders' real paths (a home reached by a symbolic link).
std::optional<QString> insideHome(const QString& path, const QString& home)
{
    if (auto relative = insideFolder(path, home))
        return relative;
    const QString realHome = QFileInfo(home).canonicalFilePath();
    const QString realFolder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    if (realHome.isEmpty() || realFolder.isEmpty())
        return std::nullopt;
    return insideFolder(QDir(realFolder).filePath(QFileInfo(path).fileName()), realHome);
}

// The home folder `path` lies in other than `home`: the nearest folder above it that holds
// its own settings file.
std::optional<QString> otherHomeOf(const QString& path, const QString& home)
{
    QDir folder = QFileInfo(path).absoluteDir();
    do {
        if (QFileInfo::exists(folder.filePath(kSettingsName)))
            return insideFolder(path, folder.absolutePath());
    } while (folder.cdUp() && !insideFolder(home, folder.absolutePath()));
    return std::nullopt;
}
} // namespace

QString stored(const QString& path, const QString& home)
{
    return insideHome(path, home).value_or(QDir::cleanPath(path));
}

QString resolved(const QString& kept, const QString& home)
{
    if (kept.trimmed().isEmpty())
        return {};
    const QDir homeDir(home);
    if (QDir::isRelativePath(kept))
        return QDir::cleanPath(homeDir.absoluteFilePath(kept));
    const QString path = QDir::cleanPath(kept);
    if (insideHome(path, home))
        return path;
    // Copied from another home folder, or moved from a folder no longer there: this home's
    // own file, when it has one (a new school is never made in its place).
    std::optional<QString> ownPlace = otherHomeOf(path, home);
    if (!ownPlace && !QFileInfo::exists(QFileInfo(path).absolutePath()))
        ownPlace = QFileInfo(path).fileName();
    if (ownPlace) {
        const QString own = QDir::cleanPath(homeDir.absoluteFilePath(*ownPlace));
        if (QFileInfo::exists(own))
            return own;
    }
    return path;
}

} // namespace DatabaseLocation
