/*
 * Creates the database files that exports are written into. newexportdb takes a file name from its
 * caller or the Save dialog, copies the template database over it, opens the copy, notes the
 * export's kind, dates and source database in it and hands over the open connection. The template
 * comes from the home folder, where templatePath first puts the built-in copy if none is there.
 * Choosing no file gives an empty name or null, while file failures are thrown as talvora::Error.
 */
#include "reports/DataExchange.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/HomeFolder.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/base/PrivateFile.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringList>
#include <filesystem>

namespace DataExchange {
namespace {

const QString OutputTemplateName = QStringLiteral("template.kve");

struct ExportDialogTexts
{
    QString title;
    QString filter;
    QString extension;
};

ExportDialogTexts exportDialogTexts(const QString& kind)
{
    if (kind == QLatin1String(PackageKind))
        return {QStringLiteral("Export Reports to"),
                QStringLiteral("Talvora Reports File (*.kvr)|*.kvr"), QStringLiteral("kvr")};
    return {QStringLiteral("Save Report Design DB to"),
            QStringLiteral("Talvora database (*.db)|*.db"), QStringLiteral("db")};
}

// "Text File (*.txt)|*.txt|..." as the file dialog takes it: "Text File (*.txt);;...".
QString qtFilter(const QString& pairs)
{
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList out;
    // Parts come in pairs, description then pattern. "Images|*.png;*.jpg" becomes "Images (*.png
    // *.jpg)", since Qt separates patterns by spaces; a description that already shows its pattern
    // in brackets stays as it is.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString pattern = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        out << (description.contains(QLatin1Char('(') + pattern + QLatin1Char(')'))
                    ? description
                    : description + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    // A part left over at the end has no pattern of its own and is passed on unchanged, which also
    // lets a filter already in Qt's form through.
    if (parts.size() % 2 == 1 && !parts.last().isEmpty())
        out << parts.last();
    return out.join(QStringLiteral(";;"));
}

QByteArray builtInOutputTemplate()
{
    QFile file(QStringLiteral(":/outputtemplate/") + OutputTemplateName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeWholeFile(const QString& path, const QByteArray& bytes, const QString& what)
{
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves an
    // existing file at path as it was.
    QSaveFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    // Done while the file is still empty, so that the restriction comes before any content is
    // written.
    if (opened)
        PrivateFile::restrict(file);
    if (opened && file.write(bytes) == bytes.size() && file.commit())
        return;
    throw talvora::Error(QStringLiteral("%1 could not be written to %2: %3. Check that the folder "
                                        "exists and that you may write to it.")
                             .arg(what, QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace

QString savedialog(const QString& title, const QString& defaultExt, const QString& filter,
                   const QString& defaultName, QString& folder, QString& fileTitle)
{
    Dialogs::FileRequest request{title, QString(), qtFilter(filter),
                                 defaultName.isEmpty() ? QString() : safefilename(defaultName)};
    request.defaultSuffix = defaultExt;
    QString chosen;
    // A failing dialog is logged and then looks like a cancelled one to callers: an empty result,
    // with folder and fileTitle untouched.
    try {
        chosen = Dialogs::provider().saveFile(request);
    } catch (const talvora::Error& e) {
        qCWarning(lcReports).noquote() << "The Save dialog" << title << "failed:" << e.message();
        return {};
    }
    if (chosen.isEmpty())
        return {};
    const QFileInfo info(chosen);
    fileTitle = info.fileName();
    folder = chosen.left(chosen.size() - fileTitle.size());
    return chosen;
}

QString exportfiledialog(const QString& kind, const QString& defaultName)
{
    const ExportDialogTexts texts = exportDialogTexts(kind);
    QString folder;
    QString fileTitle;
    return savedialog(texts.title, texts.extension, texts.filter, defaultName, folder, fileTitle);
}

// Meant for a bare name, not a path, since slashes and colons are replaced too: "Fees 1/2: May"
// becomes "Fees 1_2_ May".
QString safefilename(const QString& name)
{
    QString safe = name;
    for (QChar& c : safe) {
        if (QStringView(u"\\/:?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    return safe;
}

QString templatePath()
{
    const QString path = HomeFolder::filePath(OutputTemplateName);
    if (QFileInfo::exists(path))
        return path;
    const QByteArray bytes = builtInOutputTemplate();
    if (bytes.isEmpty())
        throw talvora::Error(QStringLiteral("The template database %1 is missing and this "
                                            "copy of Talvora carries none; install Talvora "
                                            "again.")
                                 .arg(QDir::toNativeSeparators(path)));
    writeWholeFile(path, bytes, QStringLiteral("The template database"));
    return path;
}

void copytemplate(const QString& target)
{
    // The template is opened and read before the target is touched, so one that cannot be opened
    // leaves an earlier file and its journals alone.
    QFile source(templatePath());
    if (!source.open(QIODevice::ReadOnly))
        throw talvora::Error(
            QStringLiteral("The template database %1 could not be read: %2.")
                .arg(QDir::toNativeSeparators(source.fileName()), source.errorString()));
    const QByteArray bytes = source.readAll();
    // Journals left beside an earlier file of that name would be played into the new one.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(target + QLatin1String(suffix));
    writeWholeFile(target, bytes, QStringLiteral("The file"));
}

// With askFile false, fileName must already hold the target; with askFile true it is overwritten
// by the user's choice, and is empty when null is returned. An existing file of that name is
// replaced.
std::unique_ptr<Db::Connection> newexportdb(bool askFile, QString& fileName, const QString& kind,
                                            const QString& startDate, const QString& endDate,
                                            const QString& defaultName)
{
    if (askFile) {
        fileName = exportfiledialog(kind, defaultName);
        if (fileName.isEmpty())
            return nullptr;
    }
    copytemplate(fileName);
    auto out = std::make_unique<Db::Connection>();
    out->open(fileName, false);
    // An output file travels alone: no write-ahead log beside it.
    out->execNative(QStringLiteral("PRAGMA journal_mode = DELETE"));
    const QString rows[][2] = {{QStringLiteral("type"), kind},
                               {QStringLiteral("startdate"), startDate},
                               {QStringLiteral("enddate"), endDate},
                               {QStringLiteral("database"), DBCalls::gDB()}};
    // Values go in by position, so the info table needs exactly two columns, name then value.
    for (const auto& row : rows)
        out->execute(QStringLiteral("insert into info values (?, ?)"), {row[0], row[1]});
    return out;
}

void replacefile(const QString& from, const QString& to)
{
    // With an error_code, rename reports failure here instead of throwing its own exception type,
    // so callers get a talvora::Error. It takes the place of an existing file but does not copy
    // between file systems, so both paths must lie on the same one.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(from).toStdString(),
                            QFile::encodeName(to).toStdString(), error);
    if (error)
        throw talvora::Error(
            QStringLiteral("%1 could not be replaced: %2.")
                .arg(QDir::toNativeSeparators(to), QString::fromStdString(error.message())));
}

QString exportmoment()
{
    return Db::jetFormat(Clock::now(), QStringLiteral("General Date")).toString();
}

} // namespace DataExchange
