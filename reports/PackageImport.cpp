/*
 * Reads a report package, settles what to do with each folder and report, and brings them into the
 * school's library. The work runs in phases that must keep their order: the whole package is read
 * from a temporary copy, every question is asked, then folders, reports, extracts and windows are
 * written in one transaction, and only after the commit are template files and the query model put
 * on disk. Errors up to the commit are thrown and nothing is kept; later trouble goes into the
 * outcome as lines the user is shown.
 */
#include "reports/PackageImport.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/HomeFolder.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/querypanel/QueryModelCheck.h"
#include "platform/querypanel/QueryModelFile.h"
#include "reports/QueryModelInstall.h"
#include "reports/QueryModelVersion.h"
#include "reports/ReportLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>

namespace DataExchange {
namespace {

// Missing values are stored as empty text; an empty parent means the top of the library.
struct PackageFolder
{
    QString k, name, parent;
};

// `reportfile` holds the bytes of the template named by `file`, and is empty when the package
// carries none.
struct PackageReport
{
    QString k, name, file, parent;
    QByteArray reportfile;
};

struct PackageExtract
{
    QString k, tablename, sql;
    // Kept as a QVariant so that a Null passes through to the library as Null.
    QVariant querydef;
};

// What the package holds, read before anything is written.
struct PackageContents
{
    QList<PackageFolder> folders; // parents before children, only those reached from the top
    QList<PackageReport> reports; // in the package's order
    // The report key is lowercased here and at each lookup, so keys differing in case still meet.
    QHash<QString, QList<PackageExtract>> extracts; // by report key
    QList<std::pair<QString, QString>> windows;     // k, appliesto
    // Tells a package without a structure record, which is passed over silently, from one whose
    // model is empty, which can be reported.
    bool hasStructure = false;
    QString structureVersion;
    QByteArray structure;
    QStringList changes; // made while reading: loops broken
};

// Add is for a key unknown here, Restore for one whose row is marked deleted; Leave keeps the
// school's own folder with its name and place.
enum class FolderStep
{
    Add,
    Restore,
    Leave
};

// Restore and Replace both overwrite the row found here, but only Restore sets its folder.
// PassOver is the user's No.
enum class ReportStep
{
    Add,
    Restore,
    Replace,
    PassOver
};

// Null and empty text become the same, so the callers need a single isEmpty test.
QString importText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

void requirePackageTables(Db::Connection& package, const QString& path)
{
    // Gathers every missing name before throwing, so that the message lists them all. Names are
    // compared without case, as SQLite does for tables.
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

QString quotedNames(const QStringList& names)
{
    return QLatin1Char('\'') + names.join(QStringLiteral("', '")) + QLatin1Char('\'');
}

// The package's folders, parents before children, each level in the package's order: those
// reached from the top, and those of a loop, which is broken at its first folder in the
// package. A folder whose parent is not in the package is not reached.
QList<PackageFolder> readPackageFolders(Db::Connection& package, const QString& path,
                                        QStringList& changes)
{
    // Read into memory first, in row order; the indexes into this list serve as folder identities
    // below, and a lower index means earlier in the package.
    QList<PackageFolder> all;
    {
        const auto rows = package.openNative(
            QStringLiteral("select k, name, parent from reportFolders order by rowid"));
        for (; !rows->eof(); rows->moveNext())
            all.append({importText(rows->value(0)), importText(rows->value(1)),
                        importText(rows->value(2))});
    }
    // Of several rows with one key the first counts, and rows without a key are left out. Both
    // maps skip the others, so the walk cannot reach them.
    QHash<QString, int> byKey;
    QHash<QString, QList<int>> children;
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].k.isEmpty() || byKey.contains(all[i].k.toLower()))
            continue;
        byKey.insert(all[i].k.toLower(), i);
        // Folders of the top are filed under the empty key, where the first walk starts.
        children[all[i].parent.toLower()].append(i);
    }
    QList<bool> reached(all.size(), false);
    QList<PackageFolder> ordered;
    // Depth first without recursion: a package may chain its folders very deep.
    const auto walkFrom = [&](int top) {
        QList<std::pair<int, int>> stack{{top, 1}};
        while (!stack.isEmpty()) {
            const auto [index, depth] = stack.takeLast();
            // Ends a broken loop: `children` was built before the loop's first folder lost its
            // parent, so the walk comes back to that folder once more. For A in B and B in A it
            // visits A, B, then A again and stops.
            if (reached[index])
                continue;
            // A chain of exactly MaxPackageFolderNesting levels passes; one more throws, and
            // nothing has been written by then.
            if (depth > MaxPackageFolderNesting)
                throw talvora::Error(QStringLiteral("The report package %1 cannot be imported: "
                                                    "its folders are nested too deeply (more "
                                                    "than %2 levels).")
                                         .arg(QDir::toNativeSeparators(path))
                                         .arg(MaxPackageFolderNesting));
            reached[index] = true;
            ordered.append(all[index]);
            const QList<int> below = children.value(all[index].k.toLower());
            // Pushed last to first, so that the stack gives back the first child first and the
            // package's order is kept.
            for (auto it = below.crbegin(); it != below.crend(); ++it)
                stack.append({*it, depth + 1});
        }
    };
    for (const int top : children.value(QString()))
        walkFrom(top);
    // What is left hangs from a loop or from a folder outside the package, or is a row left out of
    // `byKey`; the second test skips those.
    for (int start = 0; start < all.size(); ++start) {
        if (reached[start] || byKey.value(all[start].k.toLower(), -1) != start)
            continue;
        // Up the parents until the top, a folder outside the package, or a loop.
        QList<int> chain{start};
        int at = start;
        for (;;) {
            const int parent = byKey.value(all[at].parent.toLower(), -1);
            // Without a parent in the package the climb ends, and this folder stays out of the
            // result.
            if (parent < 0 || reached[parent])
                break;
            // The climb may enter the loop from a folder below it, so the loop is only the part
            // from the repeated folder on: with D in A, A in B and B in A, the chain D, A, B meets
            // A at position 1 and the loop is A, B.
            const qsizetype seen = chain.indexOf(parent);
            if (seen >= 0) {
                const QList<int> loop = chain.mid(seen);
                const int first = *std::min_element(loop.cbegin(), loop.cend());
                QStringList names;
                for (const int member : loop)
                    names << all[member].name;
                // Cleared before the walk, which copies the folder into the result. The walk then
                // also reaches folders hanging below the loop, such as D.
                all[first].parent.clear();
                changes << QStringLiteral("The folders %1 of the package formed a loop; '%2' "
                                          "was put at the top of the library.")
                               .arg(quotedNames(names), all[first].name);
                qCWarning(lcReports).noquote()
                    << "A package folder loop was broken at" << all[first].k << "in" << path;
                walkFrom(first);
                break;
            }
            chain.append(parent);
            at = parent;
        }
    }
    return ordered;
}

// The package and the files beside it (a journal, a write-ahead log) copied to a folder of
// our own: opening a database may roll back its journal, and a package is only looked at.
QString copyOfPackage(const QString& path, const QTemporaryDir& folder)
{
    // The companions below must carry this same name, since SQLite finds a journal or log by
    // adding the suffix to the database's name.
    const QString copy = folder.filePath(QStringLiteral("package.kvr"));
    if (!folder.isValid() || !QFile::copy(path, copy))
        throw talvora::Error(QStringLiteral("The reports file %1 cannot be read. Check that it "
                                            "is there and that you may read it.")
                                 .arg(QDir::toNativeSeparators(path)));
    for (const char* beside : {"-journal", "-wal", "-shm"}) {
        const QString besidePath = path + QLatin1String(beside);
        if (QFileInfo::exists(besidePath))
            QFile::copy(besidePath, copy + QLatin1String(beside));
    }
    return copy;
}

PackageContents readPackage(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw talvora::Error(
            QStringLiteral("The file %1 cannot be found.").arg(QDir::toNativeSeparators(path)));
    // Declared before the connection, and so destroyed after it: the copy is closed before its
    // folder is removed.
    const QTemporaryDir folder;
    const QString copy = copyOfPackage(path, folder);
    Db::Connection package;
    PackageContents contents;
    try {
        // An error while opening is reported as a wrong choice of file; the outer handler words
        // the failures of later reads.
        try {
            package.openToLook(copy);
            // A file that is no database at all fails at its first read.
            package.scalarNative(QStringLiteral("select count(*) from sqlite_master"));
        } catch (const talvora::Error& e) {
            qCInfo(lcReports).noquote() << "Not a reports file:" << path << e.message();
            throw talvora::Error(QStringLiteral("%1 is not a Talvora reports file. Choose a .kvr "
                                                "file made by Export Reports.")
                                     .arg(QDir::toNativeSeparators(path)));
        }
        // Checked first, so that the queries below do not fail on a missing table with a database
        // message.
        requirePackageTables(package, path);
        contents.folders = readPackageFolders(package, path, contents.changes);
        {
            const auto rows = package.openNative(QStringLiteral(
                "select k, name, file, parent, reportfile from reports order by rowid"));
            for (; !rows->eof(); rows->moveNext())
                contents.reports.append({importText(rows->value(0)), importText(rows->value(1)),
                                         importText(rows->value(2)), importText(rows->value(3)),
                                         rows->value(4).toByteArray()});
        }
        {
            // An extract whose report is not in the package stays in this hash and is never
            // written.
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
                // "structure " has ten characters, so mid(9) leaves the space: "structure 3.2/15"
                // gives " 3.2/15". The version check allows it and the writing trims it.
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
    // The query does not leave out deleted rows: one marked deleted must be revived, not added a
    // second time.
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
    // The order decides: a report deleted here is restored without a question, even one written
    // here, and an imported one is replaced without one. Only a live report of the school's own
    // leads to the question.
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

// The top of the library is stored as Null, not as empty text.
QVariant parentValue(const QString& key)
{
    return key.isEmpty() ? QVariant() : QVariant(key);
}

void writeFolders(const QList<std::pair<PackageFolder, FolderStep>>& folders, QStringList& changes)
{
    Db::Connection& conn = DBCalls::gConn();
    for (const auto& [folder, step] : folders) {
        if (step == FolderStep::Add)
            conn.execute(QStringLiteral("insert into reportfolders (db, k, name, parent, "
                                        "updated) values (?,?,?,?,now())"),
                         {DBCalls::gDB(), folder.k, folder.name, parentValue(folder.parent)});
        else if (step == FolderStep::Restore) {
            // If the package has B in A, and A was moved into the deleted B here, reviving B in A
            // would close a circle; B goes to the top instead.
            QString parent = folder.parent;
            // Folders here may have been filed under the deleted one since.
            if (ReportLibrary::isSameOrBelow(parent, folder.k)) {
                changes << QStringLiteral("The folder '%1' would have been inside itself; it was "
                                          "put at the top of the library.")
                               .arg(folder.name);
                parent.clear();
            }
            // The folder keeps the name it has here; only its mark and place change.
            Db::reviveRecord(conn,
                             QStringLiteral("update reportfolders set deleted=null, parent=? where "
                                            "k=?"),
                             {parentValue(parent), folder.k}, QStringLiteral("report folder"));
        }
    }
}

// Writes the report's row by its step, then replaces its extracts whole. A Replace leaves `parent`
// alone, so the report stays in the folder where this school keeps it. Each step sets `imported`,
// so a later package replaces the report without the question in reportStep.
void writeReport(const PackageReport& report, ReportStep step,
                 const QList<PackageExtract>& extracts, QStringList& changes)
{
    Db::Connection& conn = DBCalls::gConn();
    const QString site = DBCalls::gDB();
    if (step == ReportStep::Add)
        conn.execute(QStringLiteral("insert into reports (db, k, name, file, parent, updated, "
                                    "imported) values (?,?,?,?,?,now(),true)"),
                     {site, report.k, report.name, report.file, parentValue(report.parent)});
    else if (step == ReportStep::Restore)
        Db::reviveRecord(conn,
                         QStringLiteral("update reports set db=?, name=?, file=?, parent=?, "
                                        "deleted=null, updated=now(), imported=true where k=?"),
                         {site, report.name, report.file, parentValue(report.parent), report.k},
                         QStringLiteral("report"));
    else
        Db::updateRecord(conn,
                         QStringLiteral("update reports set db=?, name=?, file=?, updated=now(), "
                                        "imported=true where k=?"),
                         {site, report.name, report.file, report.k}, QStringLiteral("report"));
    // Removed before the key test below, so that the report's own earlier extracts do not count as
    // clashes.
    conn.execute(QStringLiteral("delete from reporttables where reportk=?"), {report.k});
    for (const PackageExtract& extract : extracts) {
        // A key is taken if any row still has it, one marked deleted or one just inserted in this
        // loop included.
        const bool clashes =
            extract.k.isEmpty() ||
            conn.scalarNative(QStringLiteral("select count(*) from reporttables where k=?1"),
                              {extract.k})
                    .toLongLong() > 0;
        if (!clashes) {
            conn.execute(
                QStringLiteral("insert into reporttables (db, k, reportk, tablename, "
                               "querydef, sql, updated) values (?,?,?,?,?,?,now())"),
                {site, extract.k, report.k, extract.tablename, extract.querydef, extract.sql});
            continue;
        }
        const QString key = DBCalls::insertkeyed(
            QStringLiteral("insert into reporttables (db, reportk, tablename, querydef, sql, "
                           "updated) values (?,?,?,?,?,now())"),
            {site, report.k, extract.tablename, extract.querydef, extract.sql},
            QStringLiteral("reporttables"), false);
        changes << (extract.k.isEmpty()
                        ? QStringLiteral("The extract '%1' of the report '%2' had no key; it was "
                                         "given the key %3.")
                              .arg(extract.tablename, report.name, key)
                        : QStringLiteral("The extract '%1' of the report '%2' was given the new "
                                         "key %3: its key '%4' is used by another report here.")
                              .arg(extract.tablename, report.name, key, extract.k));
    }
}

// Windows are only added: pairs already here stay, and none is removed, even on a Replace.
void writeWindows(const QList<std::pair<QString, QString>>& windows, const QSet<QString>& imported)
{
    Db::Connection& conn = DBCalls::gConn();
    for (const auto& [k, appliesto] : windows) {
        // Only the reports brought in: a declined report keeps its own Print menus.
        if (!imported.contains(k.toLower()))
            continue;
        // The same pair is not written twice, so importing a package again leaves the menus
        // unchanged.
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

bool sameBytes(const QString& path, const QByteArray& bytes)
{
    // The size is compared first, which spares reading a file that cannot match. A file that does
    // not open counts as different.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.size() == bytes.size() && file.readAll() == bytes;
}

// After the commit: the templates not there yet, where their names are allowed.
void writeTemplates(const QList<PackageReport>& reports, ImportOutcome& outcome)
{
    const QDir folder(reportsFolder());
    for (const PackageReport& report : reports) {
        const QString file = report.file.trimmed();
        if (file.isEmpty() || report.reportfile.isEmpty())
            continue;
        // Must come before `target` is built, as the name comes from the package and is joined to
        // the folder's path.
        if (!isallowedtemplatename(file)) {
            outcome.notPlaced << QStringLiteral("the template %1 of the report '%2': its name is "
                                                "not allowed in the reports folder")
                                     .arg(file, report.name);
            qCWarning(lcReports).noquote()
                << "A package template was not written, its name is not allowed:" << file;
            continue;
        }
        // "Fees\Term.rpt" becomes "Fees/Term.rpt" below the reports folder. QSaveFile makes no
        // folders, so a missing "Fees" ends in `notPlaced`.
        const QString target = folder.filePath(QString(file).replace(QLatin1Char('\\'), '/'));
        // Also met when two reports of the package share a template: the second finds the file
        // just written, and equal bytes need no message.
        if (QFileInfo::exists(target)) {
            if (!sameBytes(target, report.reportfile))
                outcome.changes << QStringLiteral("The report '%1' uses the template %2 already "
                                                  "in the reports folder; the package's was not "
                                                  "written over it.")
                                       .arg(report.name, file);
            continue;
        }
        // The file appears under its name only at commit, so a failed write leaves no half
        // template.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(report.reportfile) < 0 || !out.commit()) {
            outcome.notPlaced << QStringLiteral("the template %1 of the report '%2': it could not "
                                                "be written (%3)")
                                     .arg(file, report.name, out.errorString());
            qCWarning(lcReports).noquote()
                << "A package template could not be written:" << target << out.errorString();
        }
    }
}

// Why the package's query model may not replace ours; empty when it may.
QString structureDoubt(const PackageContents& contents)
{
    // Two numbers joined by a dot, a slash and a third, such as 3.2/15, with spaces allowed
    // around.
    static const QRegularExpression versionForm(QStringLiteral("^\\s*\\d+\\.\\d+/\\d+\\s*$"));
    if (contents.structure.isEmpty())
        return QStringLiteral("it is empty");
    if (!versionForm.match(contents.structureVersion).hasMatch())
        return QStringLiteral("its version \"%1\" cannot be read")
            .arg(contents.structureVersion.trimmed().left(40));
    // The library is already committed by now, so a parse error becomes the doubt's text instead
    // of ending the import.
    try {
        const QueryPanel::QueryModel model = QueryPanel::QueryModelFile::parse(contents.structure);
        if (model.fields.isEmpty() || model.tables.isEmpty())
            return QStringLiteral("it holds no tables or fields");
        const QStringList faults = QueryPanel::checkQueryModel(model);
        if (!faults.isEmpty())
            return faults.first();
    } catch (const talvora::Error& e) {
        return e.message();
    }
    return {};
}

void writeStructure(const PackageContents& contents, ImportOutcome& outcome)
{
    // No record, or an older version: the model here stays, without a message.
    if (!contents.hasStructure || !isnewerstructure(contents.structureVersion))
        return;
    if (const QString doubt = structureDoubt(contents); !doubt.isEmpty()) {
        outcome.notPlaced << QStringLiteral("the package's query model: %1. The query model you "
                                            "had is kept.")
                                 .arg(doubt);
        qCWarning(lcReports).noquote() << "A package's query model was not installed:" << doubt;
        return;
    }
    const QString model = QueryModelInstall::modelPath();
    // The version is kept in a file of its own beside the model, trimmed and ended with a newline.
    QSaveFile modelFile(model);
    QSaveFile versionFile(model + QStringLiteral(".version"));
    if (!modelFile.open(QIODevice::WriteOnly) || modelFile.write(contents.structure) < 0 ||
        !versionFile.open(QIODevice::WriteOnly) ||
        versionFile.write(contents.structureVersion.trimmed().toUtf8() + '\n') < 0 ||
        !modelFile.commit() || !versionFile.commit()) {
        outcome.notPlaced << QStringLiteral("the package's query model: it could not be written "
                                            "(%1). The query model you had is kept.")
                                 .arg(modelFile.errorString());
        qCWarning(lcReports).noquote()
            << "The package's query model could not be written:" << modelFile.errorString()
            << versionFile.errorString();
    }
}

} // namespace

// An equal version also answers true. Against 3, 2 and 15 here, a package's 3, 2, 15 passes, 3, 1,
// 99 fails on the minor number and 4, 0, 1 passes on the major one.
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
    // Backslashes count as folder separators on every platform, so both spellings are checked
    // alike.
    const QString name = QString(file.trimmed()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Refuses names that leave the reports folder: "/x.rpt" and, through the colon, "C:x.rpt".
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('/')) ||
        name.contains(QLatin1Char(':')))
        return false;
    // Whole parts are compared: "../x.rpt" and "a//x.rpt" are refused, "a..b.rpt" is not.
    const QStringList parts = name.split(QLatin1Char('/'));
    if (parts.contains(QStringLiteral("..")) || parts.contains(QString()))
        return false;
    // Only the last suffix counts, in any case: "List.RPT" passes, "list.rpt.exe" does not.
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == QLatin1String("rpt") || suffix == QLatin1String("doc") ||
           suffix == QLatin1String("rtf");
}

// Throws when the package cannot be read or the library cannot be written; the outcome otherwise
// holds the imported keys and the lines for the user.
ImportOutcome importpackage(const QString& packagePath)
{
    PackageContents contents = readPackage(packagePath);
    ImportOutcome outcome;
    outcome.changes = contents.changes;

    // Every question first: nothing waits on an answer with a transaction open.
    QList<std::pair<PackageFolder, FolderStep>> folders;
    // Holds folders that are left as they are too, since those are live here as well.
    QSet<QString> placedFolders;
    for (const PackageFolder& folder : contents.folders) {
        folders.append({folder, folderStep(folder)});
        placedFolders.insert(folder.k.toLower());
    }
    QList<std::pair<PackageReport, ReportStep>> reports;
    QSet<QString> planned;
    for (PackageReport report : contents.reports) {
        if (report.k.isEmpty()) {
            outcome.notPlaced << QStringLiteral("the report '%1': it has no key").arg(report.name);
            continue;
        }
        // A key twice in one package is taken once.
        if (planned.contains(report.k.toLower()))
            continue;
        planned.insert(report.k.toLower());
        // Asks the user about a report of the school's own. The folder test below leaves out
        // Replace, which writes no parent.
        const ReportStep step = reportStep(report);
        // A report filed in a folder that neither the package nor this library has would be
        // in the library and never shown.
        if ((step == ReportStep::Add || step == ReportStep::Restore) && !report.parent.isEmpty() &&
            !placedFolders.contains(report.parent.toLower()) &&
            DBCalls::gConn()
                    .scalarNative(QStringLiteral("select count(*) from reportfolders where k=?1 "
                                                 "and deleted is null"),
                                  {report.parent})
                    .toLongLong() == 0) {
            outcome.changes << QStringLiteral("The report '%1' was put at the top of the "
                                              "library: its folder is not in the package.")
                                   .arg(report.name);
            report.parent.clear();
        }
        reports.append({report, step});
    }

    QSet<QString> imported;
    QList<PackageReport> written;
    {
        // Leaving this block without the commit gives up all its writes, so a failing extract
        // takes back the folders too.
        Db::Transaction transaction(DBCalls::gConn());
        writeFolders(folders, outcome.changes);
        for (const auto& [report, step] : reports) {
            if (step == ReportStep::PassOver)
                continue;
            writeReport(report, step, contents.extracts.value(report.k.toLower()), outcome.changes);
            outcome.importedKeys << report.k;
            imported.insert(report.k.toLower());
            // Kept for the templates, so a report passed over brings no file.
            written << report;
        }
        writeWindows(contents.windows, imported);
        transaction.commit();
    }
    writeTemplates(written, outcome);
    writeStructure(contents, outcome);
    return outcome;
}

void expandparents(Grid& tree, int row)
{
    if (row < 0)
        return;
    // The call for the parent comes first, so rows open from the top down; a negative row ends it.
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
    ImportOutcome outcome;
    try {
        outcome = importpackage(path);
    } catch (const talvora::Error& e) {
        qCWarning(lcReports).noquote()
            << "Importing reports from" << path << "failed:" << e.message();
        Dialogs::ask({QStringLiteral("Import Failed"),
                      e.message() + QStringLiteral("\n\nNothing was imported."),
                      Dialogs::Icon::Critical, Dialogs::Ok});
        return;
    }
    const QStringList& keys = outcome.importedKeys;
    // The refill must come before the search, which looks for the new reports among the tree's
    // rows.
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
    if (!outcome.notPlaced.isEmpty())
        text += QStringLiteral("\n\nThese could not be placed:\n- ") +
                outcome.notPlaced.join(QStringLiteral("\n- "));
    if (!outcome.changes.isEmpty())
        text += QStringLiteral("\n\n") + outcome.changes.join(QLatin1Char('\n'));
    for (const QString& line : outcome.notPlaced + outcome.changes)
        qCInfo(lcReports).noquote() << "Importing" << path << ":" << line;
    // Changes alone still count as completed; one line in `notPlaced` turns the message into a
    // warning.
    if (outcome.notPlaced.isEmpty())
        Dialogs::ask(
            {QStringLiteral("Import Completed"), text, Dialogs::Icon::Information, Dialogs::Ok});
    else
        Dialogs::ask(
            {QStringLiteral("Import Not Completed"), text, Dialogs::Icon::Warning, Dialogs::Ok});
}

} // namespace DataExchange
