/*
 * Writes a shared-mime-info definition that ties the school file's names to a type of their own,
 * then makes the type database look there first. install() builds the XML, names the file after
 * its content, clears out older definitions, writes the new one if it is not there yet and last of
 * all changes XDG_DATA_DIRS for this process. A failure on the way is logged and returns before
 * that variable is touched.
 */
#include "core/SchoolFileTypes.h"

#include "platform/base/LogCategories.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace SchoolFileTypes {
namespace {

// The empty ending stands for the database file itself; the others are the side files SQLite puts
// next to it.
const QStringList kJournalEndings = {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                     QStringLiteral("-journal")};

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QString typesXml(const QString& schoolFile)
{
    QString globs;
    for (const QString& ending : kJournalEndings)
        globs += QStringLiteral("    <glob pattern=\"*.kvd%1\"/>\n").arg(ending);
    // A literal name outweighs any pattern, "*.db" or "*.sqlite" among them. A school file
    // reached through a link has its journals named after the file the link names, as SQLite
    // names them: that name is known too.
    QStringList names{QFileInfo(schoolFile).fileName(),
                      QFileInfo(QFileInfo(schoolFile).canonicalFilePath()).fileName()};
    // The canonical path is empty when the file does not exist, which would otherwise give a
    // pattern for the bare endings. Without a link both names are usually the same and one is
    // dropped.
    names.removeAll(QString());
    names.removeDuplicates();
    for (const QString& name : names) {
        // For "school.db" this gives "school.db", "school.db-wal", "school.db-shm" and
        // "school.db-journal". The name is escaped because it stands inside an XML attribute.
        for (const QString& ending : kJournalEndings)
            globs += QStringLiteral("    <glob pattern=\"%1\" weight=\"100\"/>\n")
                         .arg(escaped(name + ending));
    }
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"application/x-talvora-school\">\n"
               "    <comment>Talvora school file</comment>\n"
               "%1"
               "  </mime-type>\n"
               "</mime-info>\n")
        .arg(globs);
}

// The type database reads a folder's definitions again only when their list of files changes.
QString fileNameFor(const QByteArray& xml)
{
    // Twelve hex digits of the content's hash go into the name, so changed content changes the
    // list of files too, while the same content keeps its name.
    return QStringLiteral("talvora-school-%1.xml")
        .arg(QString::fromLatin1(
            QCryptographicHash::hash(xml, QCryptographicHash::Sha256).toHex().left(12)));
}

void putFirstInDataFolders(const QString& folder)
{
    QStringList dirs =
        qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // Once the variable is set, the standard's default folders no longer apply, so they are
    // written out here or the system's own types would be lost.
    if (dirs.isEmpty())
        dirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    if (dirs.first() == folder)
        return;
    // A folder further down the list is moved, not repeated: "/a:/f:/b" becomes "/f:/a:/b" for
    // "/f".
    dirs.removeAll(folder);
    dirs.prepend(folder);
    qputenv("XDG_DATA_DIRS", QFile::encodeName(dirs.join(QLatin1Char(':'))));
}

} // namespace

QString sessionFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/talvora-types");
}

void install(const QString& folder, const QString& schoolFile)
{
    if (folder.isEmpty()) {
        qCWarning(lcFileTypes) << "no folder of the session's own for the school file's type";
        return;
    }
    const QString packages = folder + QStringLiteral("/mime/packages");
    const QByteArray xml = typesXml(schoolFile).toUtf8();
    const QString name = fileNameFor(xml);
    if (!QDir().mkpath(packages)) {
        qCWarning(lcFileTypes) << "cannot create" << packages;
        return;
    }
    QDir dir(packages);
    // Definitions made for other names go, so that only the current school file's names stay
    // known.
    for (const QString& old :
         dir.entryList({QStringLiteral("talvora-school-*.xml")}, QDir::Files)) {
        if (old != name)
            dir.remove(old);
    }
    if (!dir.exists(name)) {
        // QSaveFile puts the file under its final name only at commit, so a half-written
        // definition is never read.
        QSaveFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(xml) < 0 || !file.commit()) {
            qCWarning(lcFileTypes) << "cannot write" << file.fileName() << file.errorString();
            return;
        }
    }
    putFirstInDataFolders(folder);
}

} // namespace SchoolFileTypes
