// The commands of the stock library, purchase order payment, suppliers and supplier editor
// order menus, and of the report library menu. Index 0 (nothing chosen) does nothing; the
// chosen item's key decides. Errors reach the calling window's handler.
#pragma once

#include <QString>

class Grid;
class PopupMenu;
class QWidget;

namespace menus {

// The category number behind a stock library row: its own "id" at the top level, its
// parent's one level down, its grandparent's deeper down.
QString rowCategoryId(Grid& grid, int row);

void doItemMenu(int index, PopupMenu& pop, Grid* grid, QWidget* form);
void doPaymentMenu(int index, PopupMenu& pop, Grid* grid, QWidget* form);
void doSupplierMenu(int index, PopupMenu& pop, Grid* grid);
void doPOMenu(int index, PopupMenu& pop, Grid* grid);
void doReportEditMenu(int index, PopupMenu& pop, Grid* grid);

// "newfolder": a folder "New Folder" beside the selected report or inside the selected
// folder, saved, added to the list and put into editing so the user names it at once.
void newReportFolder(Grid& grid);
// Soft-deletes a report-library row and, for a folder, everything below it.
void deleteReportNode(Grid& grid, int row);
// Soft-deletes the selected rows in one transaction, then removes them from the list.
void deleteSelectedReports(Grid& grid);

} // namespace menus
