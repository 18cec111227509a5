/*
 * Keeps report templates inside the reports folder and converts between full paths and the
 * relative text that is stored. Paths are judged by insideFolder, which compares them after
 * canonical has resolved them, so ".." cannot lead out unnoticed. checkFileLocation rewrites its
 * text to the relative form on success, and openTemplate repeats the test before handing a file to
 * the desktop.
 */
#include "reports/ReportTemplates.h"

#include "core/Dialogs.h"
#include "core/HomeFolder.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace ReportTemplates {
namespace {

// Each suffix is four characters with its dot, because callers compare it with right(4) of the
// name. A longer one would never match.
const QStringList TemplateSuffixes = {QStringLiteral(".rpt"), QStringLiteral(".doc"),
                                      QStringLiteral(".rtf")};

// A path with its links and "." and ".." resolved as far as the file exists.
QString canonical(const QString& path)
{
    const QFileInfo info(path);
    const QString resolved = info.exists() ? info.canonicalFilePath() : QString();
    // For a path that does not exist, "." and ".." are removed by text alone, without following
    // links.
    return resolved.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : resolved;
}

// The path relative to `root` when it lies inside it; empty when not.
QString insideFolder(const QString& path, const QString& root)
{
    const QString base = canonical(root);
    const QString full = canonical(path);
    // The added slash keeps "/home/reports2/a.rpt" out of "/home/reports". The folder itself also
    // gives empty.
    if (!full.startsWith(base + QLatin1Char('/')))
        return {};
    return full.mid(base.size() + 1);
}

void refuseLocation()
{
    Dialogs::Message message;
    message.title = QStringLiteral("Report Format File Error");
    message.text = QStringLiteral("Error: The report format file must be kept in (or in a "
                                  "subfolder of) the '") +
                   QDir::toNativeSeparators(HomeFolder::path()) +
                   QStringLiteral("/reports/' folder.");
    message.icon = Dialogs::Icon::Critical;
    message.buttons = Dialogs::Ok;
    Dialogs::ask(message);
}

} // namespace

QString reportsFolder()
{
    return HomeFolder::filePath(QStringLiteral("reports")) + QLatin1Char('/');
}

QString relativeToReports(const QString& folder, const QString& fileTitle)
{
    // The front is cut off by length without being compared, so `folder` must begin with
    // reportsFolder().
    return folder.mid(reportsFolder().size()) + fileTitle;
}

bool isTemplateDrop(const QMimeData& data)
{
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return false;
    const QString name = urls.first().toLocalFile();
    return TemplateSuffixes.contains(name.right(4));
}

bool checkFileLocation(QString& text)
{
    return checkFileLocation(text, reportsFolder());
}

bool checkFileLocation(QString& text, const QString& reportsFolder)
{
    if (text.isEmpty())
        return true;
    // Works on a copy, so a refused text stays as the user typed it. "\\server\a.rpt" turns into
    // "//server/a.rpt" here and is caught by the next test.
    const QString path = QString(text).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool drive = path.size() > 1 && path[1] == QLatin1Char(':');
    if (path.startsWith(QLatin1String("//")) || drive) {
        refuseLocation();
        return false;
    }
    const QString full = QDir::isAbsolutePath(path) ? path : reportsFolder + path;
    const QString relative = insideFolder(full, reportsFolder);
    if (relative.isEmpty()) {
        refuseLocation();
        return false;
    }
    // Stores the resolved form: "letters/../a.rpt" becomes "a.rpt". The file need not exist.
    text = relative;
    return true;
}

bool openTemplate(const QString& text)
{
    const QString title = QStringLiteral("Report Template");
    QString relative = text.trimmed();
    const QFileInfo file(reportsFolder() + relative);
    // The suffix may be in either case here, unlike in isTemplateDrop. An empty text gives the
    // folder's own path, whose file name is empty, and so is refused.
    const bool allowed = TemplateSuffixes.contains(file.fileName().right(4).toLower()) &&
                         !insideFolder(file.filePath(), reportsFolder()).isEmpty();
    if (!allowed) {
        Dialogs::inform(title,
                        QStringLiteral("%1 is not a report layout or mail-merge document of the "
                                       "reports folder, so it is not opened.")
                            .arg(relative),
                        Dialogs::Icon::Warning);
        return false;
    }
    if (!file.isFile()) {
        Dialogs::inform(title, QStringLiteral("The template %1 could not be found.").arg(relative),
                        Dialogs::Icon::Warning);
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

} // namespace ReportTemplates
