// What the report library window reads and writes: the folder tree one level at a time, the
// window kinds a report is offered on, folder names and moves. Every change is written at once.
#pragma once

#include <QSet>
#include <QString>
#include <array>
#include <memory>

namespace Db {
class Recordset;
}

namespace ReportLibrary {

// A kind of window whose Print menu may offer a report: the key stored in
// reportwindows.appliesto, the caption of its column and the icon of its header.
struct WindowKindColumn
{
    const char* key;
    const char* caption;
    const char* icon;
};
const std::array<WindowKindColumn, 10>& windowKinds();
inline constexpr const char* AttendanceKind = "attend";

// The live folders and reports directly inside a folder ("" for the top level), with the
// columns type, k, name, parent, file, email and appliesto: folders first, and the rows of one
// report (one for each window kind it is offered on) next to each other.
std::unique_ptr<Db::Recordset> openLevel(const QString& parentFolderKey);

// The reports that have a live extract reading the attendance matrix; such a report can only
// be offered where the attendance matrix is built.
QSet<QString> attendanceMatrixReports();

// Offers a report on a window kind, or takes the offer back. Offering it twice adds no second
// row.
void setWindowKind(const QString& reportKey, const QString& kind, bool offered);

// A folder deleted elsewhere meanwhile is refused by its new name, as the list shows it.
void renameFolder(const QString& folderKey, const QString& name);

// Whether folderKey is ancestorKey itself or lies somewhere below it.
bool isSameOrBelow(const QString& folderKey, const QString& ancestorKey);

// Files a report or a folder under a folder ("" for the top level). A folder is never moved
// into itself or into a folder below it: that move is refused (false) and nothing changes.
// A row deleted elsewhere meanwhile is refused by listedName, its name in the list.
void moveReport(const QString& reportKey, const QString& listedName,
                const QString& parentFolderKey);
bool moveFolder(const QString& folderKey, const QString& listedName,
                const QString& parentFolderKey);

} // namespace ReportLibrary
