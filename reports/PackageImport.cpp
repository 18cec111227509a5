#include "reports/PackageImport.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/HomeFolder.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "reports/QueryModelInstall.h"
#include "reports/QueryModelVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>

namespace DataExchange {
namespace {

struct PackageFolder
{
    QString k, name, parent;
};

struct PackageReport
{
    QString k, name, file, parent;
    QByteArray reportfile;
};

struct PackageExtract
{
    QString k, tablename, sql;
    QVariant querydef;
};

// What the package holds, read before anything is written.
struct PackageContents
{
    QList<PackageFolder> folders; // parents before children, only those reached from the top
    QList<PackageReport> reports; // in the package's order
    QHash<QString, QList<PackageExtract>> extracts; // by report key
    QList<std::pair<QString, QString>> windows;     // k, appliesto
    bool hasStructure = false;
    QString structureVersion;
    QByteArray structure;
};

enum class FolderStep
{
    Add,
    Restore,
    Leave
};

enum class ReportStep
{
    Add,
    Restore,
    Replace,
    PassOver
};

QString importText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

void requirePackageTables(Db::Connection& package, const QString& path)
{
    QStringList missing;
    for (const char* table :
         {"reports", "reporttables", "reportFolders", "reportWindows", "binary"}) {
        const qint64 found =
            package
                .scalarNative(QStringLiteral("select count(*) from sqlite_master where type = "
                                             "'table' and name = ?1 collate nocase"),
                              {QLatin1String(table)})
                .toLongLong();
        if (found == 0)
            missing << QLatin1String(table);
    }
    if (!missing.isEmpty())
        throw talvora::Error(QStringLiteral("%1 is not a Talvora reports file: the tables %2 "
                                            "are missing. Choose a .kvr file made by Export "
                                            "Reports.")
                                 .arg(QDir::toNativeSeparators(path), missing.join(", ")));
}

// The folders below parentKey, each followed by its own folders.
void readPackageFolders(Db::Connection& package, const QString& parentKey,
                        QList<PackageFolder>& into, QSet<QString>& seen)
{
    QList<PackageFolder> level;
    {
        const auto rows =
            parentKey.isEmpty()
                ? package.openNative(QStringLiteral("select k, name, parent from reportFolders "
                                                    "where parent is null order by rowid"))
                : package.openNative(QStringLiteral("select k, name, parent from reportFolders "
                                                    "where parent = ?1 order by rowid"),
                                     {parentKey});
        for (; !rows->eof(); rows->moveNext())
            level.append({importText(rows->value(0)), importText(rows->value(1)),
                          importText(rows->value(2))});
    }
    for (const PackageFolder& folder : level) {
        // A package whose folders loop is read once round.
        if (folder.k.isEmpty() || seen.contains(folder.k.toLower()))
            continue;
        seen.insert(folder.k.toLower());
        into.append(folder);
        readPackageFolders(package, folder.k, into, seen);
    }
}

PackageContents readPackage(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw talvora::Error(
            QStringLiteral("The file %1 cannot be found.").arg(QDir::toNativeSeparators(path)));
    Db::Connection package;
    PackageContents contents;
    try {
        try {
            package.openToLook(path);
            // A file that is no database at all fails at its first read.
            package.scalarNative(QStringLiteral("select count(*) from sqlite_master"));
        } catch (const talvora::Error& e) {
            qCInfo(lcReports).noquote() << "Not a reports file:" << path << e.message();
            throw talvora::Error(QStringLiteral("%1 is not a Talvora reports file. Choose a .kvr "
                                                "file made by Export Reports.")
                                     .arg(QDir::toNativeSeparators(path)));
        }
        requirePackageTables(package, path);
        QSet<QString> seen;
        readPackageFolders(package, QString(), contents.folders, seen);
        {
            const auto rows = package.openNative(QStringLiteral(
                "select k, name, file, parent, reportfile from reports order by rowid"));
            for (; !rows->eof(); rows->moveNext())
                contents.reports.append({importText(rows->value(0)), importText(rows->value(1)),
                                         importText(rows->value(2)), importText(rows->value(3)),
                                         rows->value(4).toByteArray()});
        }
        {
            const auto rows = package.openNative(QStringLiteral(
                "select reportk, k, tablename, sql, querydef from reporttables order by rowid"));
            for (; !rows->eof(); rows->moveNext())
                contents.extracts[importText(rows->value(0)).toLower()].append(
                    {importText(rows->value(1)), importText(rows->value(2)),
                     importText(rows->value(3)), rows->value(4)});
        }
        {
            const auto rows = package.openNative(
                QStringLiteral("select k, appliesto from reportWindows order by rowid"));
            for (; !rows->eof(); rows->moveNext())
                contents.windows.append({importText(rows->value(0)), importText(rows->value(1))});
        }
        {
            const auto rows = package.openNative(
                QStringLiteral("select id, data from [binary] where substr(id, 1, 10) = "
                               "'structure ' order by rowid limit 1"));
            if (!rows->eof()) {
                contents.hasStructure = true;
                contents.structureVersion = importText(rows->value(0)).mid(9);
                contents.structure = rows->value(1).toByteArray();
            }
        }
    } catch (const Db::DbError& e) {
        throw talvora::Error(QStringLiteral("The reports in %1 cannot be read: %2")
                                 .arg(QDir::toNativeSeparators(path), e.message()));
    }
    return contents;
}

FolderStep folderStep(const PackageFolder& folder)
{
    const auto local = DBCalls::gConn().openRecordset(
        QStringLiteral("select deleted from reportfolders where k=?"), {folder.k});
    if (local->eof())
        return FolderStep::Add;
    return local->isNull(QStringLiteral("deleted")) ? FolderStep::Leave : FolderStep::Restore;
}

// The question for a report written here is asked now, before anything is written.
ReportStep reportStep(const PackageReport& report)
{
    const auto local = DBCalls::gConn().openRecordset(
        QStringLiteral("select name, imported, deleted from reports where k=?"), {report.k});
    if (local->eof())
        return ReportStep::Add;
    if (!local->isNull(QStringLiteral("deleted")))
        return ReportStep::Restore;
    if (local->boolValue(QStringLiteral("imported")))
        return ReportStep::Replace;
    const Dialogs::Button answer = Dialogs::ask(
        {QStringLiteral("Confirm Overwrite"),
         QStringLiteral("This import file contains a replacement for the '") +
             local->textOr(QStringLiteral("name"), {}) +
             QStringLiteral("' report you wrote. Are you sure you want to overwrite your "
                            "version?"),
         Dialogs::Icon::Question, Dialogs::Yes | Dialogs::No, Dialogs::Yes});
    return answer == Dialogs::Yes ? ReportStep::Replace : ReportStep::PassOver;
}

QVariant parentValue(const QString& key)
{
    return key.isEmpty() ? QVariant() : QVariant(key);
}

void writeFolders(const QList<std::pair<PackageFolder, FolderStep>>& folders)
{
    Db::Connection& conn = DBCalls::gConn();
    for (const auto& [folder, step] : folders) {
        if (step == FolderStep::Add)
            conn.execute(QStringLiteral("insert into reportfolders (db, k, name, parent, "
                                        "updated) values (?,?,?,?,now())"),
                         {DBCalls::gDB(), folder.k, folder.name, parentValue(folder.parent)});
        else if (step == FolderStep::Restore)
            conn.execute(QStringLiteral("update reportfolders set deleted=null, parent=? where "
                                        "k=?"),
                         {parentValue(folder.parent), folder.k});
    }
}

void writeReport(const PackageReport& report, ReportStep step,
                 const QList<PackageExtract>& extracts)
{
    Db::Connection& conn = DBCalls::gConn();
    const QString site = DBCalls::gDB();
    if (step == ReportStep::Add)
        conn.execute(QStringLiteral("insert into reports (db, k, name, file, parent, updated, "
                                    "imported) values (?,?,?,?,?,now(),true)"),
                     {site, report.k, report.name, report.file, parentValue(report.parent)});
    else if (step == ReportStep::Restore)
        conn.execute(QStringLiteral("update reports set db=?, name=?, file=?, parent=?, "
                                    "deleted=null, updated=now(), imported=true where k=?"),
                     {site, report.name, report.file, parentValue(report.parent), report.k});
    else
        conn.execute(QStringLiteral("update reports set db=?, name=?, file=?, updated=now(), "
                                    "imported=true where k=?"),
                     {site, report.name, report.file, report.k});
    conn.execute(QStringLiteral("delete from reporttables where reportk=?"), {report.k});
    for (const PackageExtract& extract : extracts)
        conn.execute(QStringLiteral("insert into reporttables (db, k, reportk, tablename, "
                                    "querydef, sql, updated) values (?,?,?,?,?,?,now())"),
                     {site, extract.k, report.k, extract.tablename, extract.querydef, extract.sql});
}

void writeWindows(const QList<std::pair<QString, QString>>& windows, const QSet<QString>& imported)
{
    Db::Connection& conn = DBCalls::gConn();
    for (const auto& [k, appliesto] : windows) {
        // Only the reports brought in: a declined report keeps its own Print menus.
        if (!imported.contains(k.toLower()))
            continue;
        if (conn.scalarNative(QStringLiteral("select count(*) from reportwindows where k=?1 and "
                                             "appliesto=?2"),
                              {k, appliesto})
                .toLongLong() == 0)
            conn.execute(QStringLiteral("insert into reportwindows (k, appliesto) values (?,?)"),
                         {k, appliesto});
    }
}

QString reportsFolder()
{
    return HomeFolder::filePath(QStringLiteral("reports"));
}

// After the commit: the templates not there yet, where their names are allowed.
void writeTemplates(const QList<PackageReport>& reports, QStringList& skipped)
{
    const QDir folder(reportsFolder());
    for (const PackageReport& report : reports) {
        const QString file = report.file.trimmed();
        if (file.isEmpty() || report.reportfile.isEmpty())
            continue;
        if (!isallowedtemplatename(file)) {
            skipped << file;
            qCWarning(lcReports).noquote()
                << "A package template was not written, its name is not allowed:" << file;
            continue;
        }
        const QString target = folder.filePath(QString(file).replace(QLatin1Char('\\'), '/'));
        if (QFileInfo::exists(target))
            continue;
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(report.reportfile) < 0 || !out.commit())
            qCWarning(lcReports).noquote()
                << "A package template could not be written:" << target << out.errorString();
    }
}

void writeStructure(const PackageContents& contents)
{
    if (!contents.hasStructure || contents.structure.isEmpty() ||
        !isnewerstructure(contents.structureVersion))
        return;
    const QString model = QueryModelInstall::modelPath();
    QSaveFile modelFile(model);
    QSaveFile versionFile(model + QStringLiteral(".version"));
    if (!modelFile.open(QIODevice::WriteOnly) || modelFile.write(contents.structure) < 0 ||
        !versionFile.open(QIODevice::WriteOnly) ||
        versionFile.write(contents.structureVersion.trimmed().toUtf8() + '\n') < 0 ||
        !modelFile.commit() || !versionFile.commit()) {
        qCWarning(lcReports).noquote()
            << "The package's query model could not be written:" << modelFile.errorString()
            << versionFile.errorString();
    }
}

} // namespace

bool isnewerstructure(const QString& versionText)
{
    qint32 major = 0, minor = 0, build = 0;
    parseversion(versionText, major, minor, build);
    QString localText;
    qint32 localMajor = 0, localMinor = 0, localBuild = 0;
    structversion(localText, localMajor, localMinor, localBuild);
    if (major != localMajor)
        return major > localMajor;
    if (minor != localMinor)
        return minor > localMinor;
    return build >= localBuild;
}

bool isallowedtemplatename(const QString& file)
{
    const QString name = QString(file.trimmed()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('/')) ||
        name.contains(QLatin1Char(':')))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    if (parts.contains(QStringLiteral("..")) || parts.contains(QString()))
        return false;
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == QLatin1String("rpt") || suffix == QLatin1String("doc") ||
           suffix == QLatin1String("rtf");
}

QStringList importpackage(const QString& packagePath, QStringList& skippedTemplates)
{
    const PackageContents contents = readPackage(packagePath);

    // Every question first: nothing waits on an answer with a transaction open.
    QList<std::pair<PackageFolder, FolderStep>> folders;
    for (const PackageFolder& folder : contents.folders)
        folders.append({folder, folderStep(folder)});
    QList<std::pair<PackageReport, ReportStep>> reports;
    QSet<QString> planned;
    for (const PackageReport& report : contents.reports) {
        // A key twice in one package is taken once.
        if (report.k.isEmpty() || planned.contains(report.k.toLower()))
            continue;
        planned.insert(report.k.toLower());
        reports.append({report, reportStep(report)});
    }

    QStringList importedKeys;
    QSet<QString> imported;
    QList<PackageReport> written;
    {
        Db::Transaction transaction(DBCalls::gConn());
        writeFolders(folders);
        for (const auto& [report, step] : reports) {
            if (step == ReportStep::PassOver)
                continue;
            writeReport(report, step, contents.extracts.value(report.k.toLower()));
            importedKeys << report.k;
            imported.insert(report.k.toLower());
            written << report;
        }
        writeWindows(contents.windows, imported);
        transaction.commit();
    }
    writeTemplates(written, skippedTemplates);
    writeStructure(contents);
    return importedKeys;
}

void expandparents(Grid& tree, int row)
{
    if (row < 0)
        return;
    expandparents(tree, tree.parentRow(row));
    if (!tree.isExpanded(row))
        tree.setExpanded(row, true);
}

void importreports(Grid& libraryTree, const std::function<void()>& refillLibrary)
{
    const QString path = Dialogs::provider().openFile(
        {QStringLiteral("Import Reports from..."), reportsFolder(),
         QStringLiteral("Talvora Reports File (*.kvr)"), QString(), QStringLiteral("kvr")});
    if (path.isEmpty())
        return;
    QStringList skipped;
    QStringList keys;
    try {
        keys = importpackage(path, skipped);
    } catch (const talvora::Error& e) {
        qCWarning(lcReports).noquote()
            << "Importing reports from" << path << "failed:" << e.message();
        Dialogs::ask({QStringLiteral("Import Failed"),
                      e.message() + QStringLiteral("\n\nNothing was imported."),
                      Dialogs::Icon::Critical, Dialogs::Ok});
        return;
    }
    if (refillLibrary)
        refillLibrary();
    const QSet<QString> importedSet(keys.cbegin(), keys.cend());
    libraryTree.clearSelection();
    for (int row = 0; row < libraryTree.rowCount(); ++row) {
        if (libraryTree.text(row, QStringLiteral("is")) == QLatin1String("report") &&
            importedSet.contains(libraryTree.text(row, QStringLiteral("k")))) {
            libraryTree.setRowSelected(row, true);
            expandparents(libraryTree, libraryTree.parentRow(row));
        }
    }
    QString text = keys.size() == 1
                       ? QStringLiteral("1 report imported")
                       : QString::number(keys.size()) + QStringLiteral(" reports imported");
    if (!skipped.isEmpty())
        text += QStringLiteral("\n\nThese templates were not written, since their names are "
                               "not allowed in the reports folder:\n") +
                skipped.join(QLatin1Char('\n'));
    Dialogs::ask(
        {QStringLiteral("Import Completed"), text, Dialogs::Icon::Information, Dialogs::Ok});
}

} // namespace DataExchange
