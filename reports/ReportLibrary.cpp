/*
 * Reads and edits the tree of report folders through the connection DBCalls::gConn(), keeping no
 * copy of the tree in memory. Levels are listed from reports_folders and reports_reports, while
 * changes go to reportfolders, reports and reportwindows. Renames and moves describe their row in
 * an EditedRecord and run the update inside Db::goneByName. A folder move first walks up from its
 * target, because a loop of parents would cut those folders off from the top level.
 */
#include "reports/ReportLibrary.h"

#include "core/DBCalls.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"

#include <QVariant>

namespace ReportLibrary {
namespace {

// The top level is stored as a null parent. An empty string would not do: openLevel looks for
// "parent is null", so a row with an empty parent would be listed nowhere.
QVariant folderValue(const QString& folderKey)
{
    return folderKey.isEmpty() ? QVariant() : QVariant(folderKey);
}

// A folder named as the library lists it, for a refusal of a write to a folder gone since.
Db::EditedRecord listedFolder(const QString& folderKey, const QString& name)
{
    return {QStringLiteral("reportfolders"), QStringLiteral("k"), folderKey,
            QStringLiteral("report folder"), name};
}

} // namespace

const std::array<WindowKindColumn, 10>& windowKinds()
{
    // The count is part of the type, here and in the header. Raising it without adding an entry
    // leaves a kind whose pointers are null.
    static const std::array<WindowKindColumn, 10> kinds{{
        {"student", "Student Details", "newstudent"},
        {"venue", "Student Browser", "students"},
        {AttendanceKind, "Attendance", "attend"},
        {"event", "Events", "event"},
        {"contracts", "Contracts", "contracts"},
        {"vendor", "Vendors", "truck"},
        {"purchorder", "Purchase Orders", "clipboard"},
        {"stockitems", "Stock Items", "crate"},
        {"accounts", "Accounts", "money"},
        {"planner", "Planner", "calendar"},
    }};
    return kinds;
}

std::unique_ptr<Db::Recordset> openLevel(const QString& parentFolderKey)
{
    Db::Connection& conn = DBCalls::gConn();
    // The top level needs its own statement, since "parent=?" is not true of a null parent. The
    // union matches columns by position, so both sources must keep the same columns in the same
    // order.
    if (parentFolderKey.isEmpty())
        return conn.openRecordset(
            QStringLiteral("select * from reports_folders where parent is null union select * "
                           "from reports_reports where parent is null order by [type], k"));
    return conn.openRecordset(
        QStringLiteral("select * from reports_folders where parent=? union select * from "
                       "reports_reports where parent=? order by [type], k"),
        {parentFolderKey, parentFolderKey});
}

QSet<QString> attendanceMatrixReports()
{
    QSet<QString> keys;
    // A plain search of the SQL text: the name counts wherever it stands in the statement.
    const auto rows = DBCalls::gConn().openRecordset(
        QStringLiteral("select distinct reportk from reporttables where deleted is null and "
                       "instr([sql],'attendmatrix')>0"));
    for (; !rows->eof(); rows->moveNext())
        keys.insert(rows->textOr(QStringLiteral("reportk"), {}));
    return keys;
}

void setWindowKind(const QString& reportKey, const QString& kind, bool offered)
{
    Db::Connection& conn = DBCalls::gConn();
    if (!offered) {
        conn.execute(QStringLiteral("delete from reportwindows where k=? and appliesto=?"),
                     {reportKey, kind});
        return;
    }
    // Another computer may have ticked it meanwhile.
    if (conn.scalarNative(
                QStringLiteral("select count(*) from reportwindows where k=?1 and appliesto=?2"),
                {reportKey, kind})
            .toLongLong() == 0)
        conn.execute(QStringLiteral("insert into reportwindows (k, appliesto) values (?,?)"),
                     {reportKey, kind});
}

void renameFolder(const QString& folderKey, const QString& name)
{
    const Db::EditedRecord folder = listedFolder(folderKey, name);
    Db::goneByName(folder, [&] {
        Db::updateRecord(DBCalls::gConn(),
                         QStringLiteral("update reportfolders set name=? where k=?"),
                         {name, folderKey}, folder.what);
    });
}

// Climbs from folderKey through the parents until it meets ancestorKey or runs out. With A holding
// B and B holding C, asking for C below A visits C, B, A and gives true; asking for A below C
// visits A, finds no parent and gives false.
bool isSameOrBelow(const QString& folderKey, const QString& ancestorKey)
{
    // An empty key is the top level, which has no row. This is also what lets moveFolder take a
    // folder there.
    if (folderKey.isEmpty() || ancestorKey.isEmpty())
        return false;
    Db::Connection& conn = DBCalls::gConn();
    QSet<QString> seen;
    QString key = folderKey;
    // A damaged tree may hold a loop; each folder is passed once.
    while (!key.isEmpty() && !seen.contains(key.toLower())) {
        if (key.compare(ancestorKey, Qt::CaseInsensitive) == 0)
            return true;
        seen.insert(key.toLower());
        // A null parent reads as empty text, which ends the loop.
        key =
            conn.scalarNative(QStringLiteral("select parent from reportfolders where k=?1"), {key})
                .toString();
    }
    return false;
}

void moveReport(const QString& reportKey, const QString& listedName, const QString& parentFolderKey)
{
    const Db::EditedRecord report{QStringLiteral("reports"), QStringLiteral("k"), reportKey,
                                  QStringLiteral("report"), listedName};
    Db::goneByName(report, [&] {
        Db::updateRecord(DBCalls::gConn(), QStringLiteral("update reports set parent=? where k=?"),
                         {folderValue(parentFolderKey), reportKey}, report.what);
    });
}

bool moveFolder(const QString& folderKey, const QString& listedName, const QString& parentFolderKey)
{
    // The target comes first: the question is whether it lies within the folder being moved.
    // Moving A into its own grandchild C climbs from C to A and is refused before anything is
    // written.
    if (isSameOrBelow(parentFolderKey, folderKey))
        return false;
    const Db::EditedRecord folder = listedFolder(folderKey, listedName);
    Db::goneByName(folder, [&] {
        Db::updateRecord(DBCalls::gConn(),
                         QStringLiteral("update reportfolders set parent=? where k=?"),
                         {folderValue(parentFolderKey), folderKey}, folder.what);
    });
    return true;
}

} // namespace ReportLibrary
