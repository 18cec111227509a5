/*
 * Builds a report package as a new database beside the chosen file and swaps it in when complete.
 * The selected tree rows become two key lists, which drive the table copies; the template files
 * and the query model are then added from disk. The order matters: the copies create the `reports`
 * table that the template step reads and updates, and the package's connection must close before
 * the file is moved. An error ends in one handler, which removes the partial file and tells the
 * user.
 */
#include "reports/PackageExport.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlNames.h"
#include "platform/grid/Grid.h"
#include "reports/DataExchange.h"
#include "reports/QueryModelInstall.h"
#include "reports/QueryModelVersion.h"
#include "reports/reporting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace DataExchange {
namespace {

// Both lists hold each key once, in the order met; they become the values bound to the copy
// statements.
struct PackageSelection
{
    QStringList reportKeys;
    QStringList folderKeys;
};

PackageSelection packageSelection(const Grid& tree)
{
    PackageSelection selection;
    for (int i = 0; i < tree.selectedCount(); ++i) {
        const int row = tree.selectedRow(i);
        if (tree.text(row, QStringLiteral("is")) != QLatin1String("report"))
            continue;
        const QString key = tree.text(row, QStringLiteral("k"));
        // A key already taken is skipped with its folders, so the first selected row decides which
        // folders go along.
        if (selection.reportKeys.contains(key))
            continue;
        selection.reportKeys << key;
        // Two reports in the same folder share its chain, so each folder key is tested before it
        // is added.
        for (const QString& folder : folderchain(tree, row)) {
            if (!selection.folderKeys.contains(folder))
                selection.folderKeys << folder;
        }
    }
    return selection;
}

// One placeholder per key for an `in (...)` list: 3 gives "?,?,?". The count must equal the number
// of values bound with it.
QString packageMarks(qsizetype count)
{
    QStringList marks;
    marks.fill(QStringLiteral("?"), count);
    return marks.join(QLatin1Char(','));
}

QVariantList packageValues(const QStringList& keys)
{
    QVariantList values;
    for (const QString& key : keys)
        values << key;
    return values;
}

// The four tables copied from the school's open database file. A package always holds
// `reportFolders`, empty when no exported report lies in a folder, since the import reads it.
void copyPackageTables(Db::Connection& package, const PackageSelection& selection)
{
    // The statements run on the package's connection but read the school's file, named by its path
    // in brackets before the table name.
    const QString school = Db::bracketName(DBCalls::gConn().path()) + QLatin1Char('.');
    // Three statements below are keyed by report and reuse these marks and values; the keys
    // themselves are bound, not written into the SQL.
    const QString reports = packageMarks(selection.reportKeys.size());
    const QVariantList reportValues = packageValues(selection.reportKeys);
    package.execute(QStringLiteral("select * INTO reports from %1[reports] where k in (%2) and "
                                   "deleted is null")
                        .arg(school, reports),
                    reportValues);
    package.execute(QStringLiteral("select * INTO reporttables from %1[reporttables] where "
                                   "reportk in (%2) and deleted is null")
                        .arg(school, reports),
                    reportValues);
    // `where false` copies the columns without a row.
    if (selection.folderKeys.isEmpty())
        package.execute(
            QStringLiteral("select * INTO reportFolders from %1[reportFolders] where false")
                .arg(school));
    else
        package.execute(QStringLiteral("select * INTO reportFolders from %1[reportFolders] where "
                                       "k in (%2) and deleted is null")
                            .arg(school, packageMarks(selection.folderKeys.size())),
                        packageValues(selection.folderKeys));
    package.execute(
        QStringLiteral("select * INTO reportWindows from %1[reportWindows] where k in (%2)")
            .arg(school, reports),
        reportValues);
}

// A name beside the target, so that the finished package takes the target's place in one step.
QString partialPackagePath(const QString& target)
{
    const QFileInfo info(target);
    QTemporaryFile file(info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() +
                                                    QStringLiteral(".XXXXXX")));
    // The file must outlive this object: it holds the chosen name until the database is written
    // there.
    file.setAutoRemove(false);
    // Opening creates the file, so a folder that cannot be written is found before any copying
    // starts.
    if (!file.open())
        throw talvora::Error(
            QStringLiteral("Nothing can be written in the folder %1: %2.")
                .arg(QDir::toNativeSeparators(info.absolutePath()), file.errorString()));
    return file.fileName();
}

void removePartialPackage(const QString& path)
{
    // Its connection is closed by now: a log and index left by a write that failed are its own.
    for (const QString& file : {path, path + QStringLiteral("-journal"),
                                path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        // A file that stays behind is only logged; the export error is still shown.
        if (QFileInfo::exists(file) && !QFile::remove(file))
            qCWarning(lcReports) << "The unfinished package" << file << "could not be removed.";
    }
}

} // namespace

QStringList folderchain(const Grid& libraryTree, int row)
{
    QStringList chain;
    // Stops at the first negative row, the parent of a top row. A report in Term inside Fees gives
    // the keys of Term, then Fees.
    for (int parent = libraryTree.parentRow(row); parent >= 0;
         parent = libraryTree.parentRow(parent))
        chain << libraryTree.text(parent, QStringLiteral("k"));
    return chain;
}

QStringList exporttemplates(Db::Connection& package)
{
    QStringList unread;
    auto rows =
        package.openNative(QStringLiteral("select k, file, name from reports order by name"));
    for (; !rows->eof(); rows->moveNext()) {
        const QString file = rows->value(1).toString().trimmed();
        if (file.isEmpty())
            continue;
        QFile source(reporting::templatePath(file));
        // An empty path counts as unreadable, like a file that does not open: the report stays in
        // the package and is named in the answer.
        if (source.fileName().isEmpty() || !source.open(QIODevice::ReadOnly)) {
            qCInfo(lcReports) << "The template" << file << "of report" << rows->value(0).toString()
                              << "could not be read; it is exported without it.";
            unread << QStringLiteral("%1 (%2)").arg(rows->value(2).toString(), file);
            continue;
        }
        Db::updateRecord(package, QStringLiteral("update reports set reportfile = ? where k = ?"),
                         {source.readAll(), rows->value(0)}, QStringLiteral("report"));
    }
    return unread;
}

void exportstructure(Db::Connection& package)
{
    QString version;
    qint32 major = 0;
    qint32 minor = 0;
    qint32 build = 0;
    // The record's id becomes "structure " and this version; the import finds the record by that
    // ten-character prefix.
    structversion(version, major, minor, build);
    QByteArray model(""); // an empty value, not a missing one, when the model cannot be read
    QFile file(QueryModelInstall::modelPath());
    if (file.open(QIODevice::ReadOnly))
        model = file.readAll();
    else
        qCInfo(lcReports) << "The query model" << file.fileName()
                          << "could not be read; the package carries none.";
    package.execNative(QStringLiteral("insert into [binary] (id, data) values (?, ?)"),
                       {QStringLiteral("structure ") + version, model});
}

void exportreports(Grid& libraryTree, const PackageHook& beforeCopies)
{
    const QString moment = exportmoment();
    const QString target = exportfiledialog(QString::fromLatin1(PackageKind), QString());
    // An empty answer means no file was chosen.
    if (target.isEmpty())
        return;
    const PackageSelection selection = packageSelection(libraryTree);
    // Declared outside the try so that the handler can tell whether a partial file exists.
    QString partial;
    QStringList withoutTemplate;
    try {
        partial = partialPackagePath(target);
        {
            // A copy is handed to newexportdb, so `partial` keeps the name for the move and the
            // cleanup.
            QString path = partial;
            std::unique_ptr<Db::Connection> package = newexportdb(
                false, path, QString::fromLatin1(PackageKind), moment, moment, QString());
            // Without reports the package keeps just what newexportdb put in it, and still
            // replaces the target.
            if (!selection.reportKeys.isEmpty()) {
                if (beforeCopies)
                    beforeCopies(*package);
                copyPackageTables(*package, selection);
                withoutTemplate = exporttemplates(*package);
                exportstructure(*package);
            }
        }
        // Last step that can fail: until here the target is untouched.
        replacefile(partial, target);
    } catch (const talvora::Error& e) {
        // Empty when the name itself could not be made, so there is nothing to remove.
        if (!partial.isEmpty())
            removePartialPackage(partial);
        qCWarning(lcReports).noquote()
            << "Exporting reports to" << target << "failed:" << e.message();
        Dialogs::ask({QStringLiteral("Export Failed"),
                      QStringLiteral("The reports could not be exported to %1:\n%2\n\nNo "
                                     "package was written.")
                          .arg(QDir::toNativeSeparators(target), e.message()),
                      Dialogs::Icon::Critical, Dialogs::Ok});
        return;
    }
    if (selection.reportKeys.isEmpty())
        return;
    const qsizetype count = selection.reportKeys.size();
    QString text = count == 1 ? QStringLiteral("1 report exported")
                              : QString::number(count) + QStringLiteral(" reports exported");
    // The package is whole, but says so only with what it lacks.
    if (!withoutTemplate.isEmpty())
        text += QStringLiteral("\n\nWithout its template file, which could not be read: %1. "
                               "Put the file back in the reports folder and export again to "
                               "send it too.")
                    .arg(withoutTemplate.join(QStringLiteral(", ")));
    Dialogs::ask({QStringLiteral("Export Complete"), text,
                  withoutTemplate.isEmpty() ? Dialogs::Icon::Information : Dialogs::Icon::Warning,
                  Dialogs::Ok});
}

} // namespace DataExchange
