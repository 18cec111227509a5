/*
 * Ties the ".kve" extension to this program for the current user. registerfiletypes writes a MIME
 * description and then a desktop entry, and after each one refreshes the desktop's matching cache,
 * but only when that file was newly written. The helpers above it build the two texts and do the
 * writing.
 */
#include "core/RoutinesFileTypes.h"

#include "platform/base/LogCategories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace Routines {
namespace {

// Both files must carry the same type: the MIME description links "*.kve" to it, and the desktop
// entry links it to the program.
const QString kMimeType = QStringLiteral("application/x-talvora-export");

// The program as one argument of a desktop entry's Exec key: quoted, with the characters that
// the quoting rule and the string escapes reserve escaped in turn.
QString execArgument(const QString& program)
{
    // The steps must keep this order, as a reader undoes them backwards. The path /opt/a$b becomes
    // "/opt/a\$b" in the loop and "/opt/a\\$b" at the end; a backslash in the path ends up as
    // four.
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // A single percent sign would start a field code such as %f, so a literal one is doubled.
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    // Comes last so that the backslashes added in the loop are doubled too.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return quoted;
}

QString mimeXml()
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"%1\">\n"
               "    <comment>Talvora</comment>\n"
               "    <glob pattern=\"*.kve\"/>\n"
               "  </mime-type>\n"
               "</mime-info>\n")
        .arg(kMimeType);
}

QString desktopEntry(const QString& program)
{
    // Added after the escaping, so its percent sign stays single and the desktop puts the opened
    // file's path there.
    const QString exec = execArgument(program) + QStringLiteral(" %f");
    // Both texts go into one arg call, which replaces the markers in a single pass; with chained
    // calls, a "%2" within the program's path would be taken for a marker.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Talvora\n"
                          "Exec=%1\n"
                          "MimeType=%2;\n"
                          "Terminal=false\n"
                          "Actions=Talvora;\n"
                          "\n"
                          "[Desktop Action Talvora]\n"
                          "Name=Import into Talvora\n"
                          "Exec=%1\n")
        .arg(exec, kMimeType);
}

// True when the file was written now.
bool writeWhenMissing(const QString& path, const QString& text)
{
    // An existing file is kept whatever it holds, and false also spares the cache refresh.
    if (QFileInfo::exists(path))
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qCWarning(lcFileTypes) << "cannot create the folder of" << path;
        return false;
    }
    // QSaveFile puts the file in place only on commit, so a failed write leaves no partial file
    // that the next start would take for a finished one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        qCWarning(lcFileTypes) << "cannot write" << path << file.errorString();
        return false;
    }
    return true;
}

// The desktop reads MIME types from a cache; refresh it when the tool is there.
void refreshCache(const QString& tool, const QString& folder)
{
    const QString program = QStandardPaths::findExecutable(tool);
    // Started detached, so start-up does not wait for the tool.
    if (!program.isEmpty())
        QProcess::startDetached(program, {folder});
}

} // namespace

void registerfiletypes()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // With an empty base the paths below would start at the root of the file system.
    if (dataHome.isEmpty())
        return;
    const QString mimeFolder = dataHome + QStringLiteral("/mime");
    const QString applications = dataHome + QStringLiteral("/applications");
    // The description lies in the "packages" subfolder, but the tool expects the "mime" folder
    // above it.
    if (writeWhenMissing(mimeFolder + QStringLiteral("/packages/corvessa-talvora.xml"), mimeXml()))
        refreshCache(QStringLiteral("update-mime-database"), mimeFolder);
    if (writeWhenMissing(applications + QStringLiteral("/corvessa-talvora.desktop"),
                         desktopEntry(QCoreApplication::applicationFilePath())))
        refreshCache(QStringLiteral("update-desktop-database"), applications);
}

} // namespace Routines
