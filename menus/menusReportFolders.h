// The report library's writes that its menu makes: a new folder (its row and its key in one
// transaction) and the soft delete of reports and folders.
#pragma once

#include <QString>

namespace menus {

// Inserts "New Folder" under the parent folder (none: "", the top level) and gives it its
// key; both in one transaction, rolled back when either fails (the error passes on). Returns
// the new folder's key.
QString insertReportFolder(const QString& parentFolderKey);

// Marks a live report, or a live folder, deleted now.
void softDeleteReport(const QString& reportKey);
void softDeleteFolder(const QString& folderKey);

} // namespace menus
