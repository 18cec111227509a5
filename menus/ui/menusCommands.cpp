/*
 * Carries out the commands of the item, payment, supplier, purchase order and report menus. Each
 * menu function turns the clicked index into a key with chosenKey and runs the branch for it; a
 * key with no branch changes nothing. The selected grid rows are the input, and editors are opened
 * through Routines or through an interface that the form offers. The report functions also write
 * to the database, and they do so before they change the grid's rows, so that a failed write
 * leaves the rows as they were.
 */
#include "menus/ui/menusCommands.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/RoutinesUser.h"
#include "core/ui/MenuTargets.h"
#include "core/ui/RecordWindows.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "lists/cVBALImageList.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "menus/menusIcons.h"
#include "menus/menusReportFolders.h"
#include "menus/ui/menusItems.h"
#include "menus/ui/menusServices.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QWidget>

namespace menus {
namespace {

bool isStock(Grid& grid, int row)
{
    return grid.value(row, QStringLiteral("isstock")).toBool();
}

// Returns -1 for a null grid as well as for an empty selection, so a caller that has seen a result
// of 0 or more may dereference the grid.
int firstSelected(const Grid* grid)
{
    return grid && grid->selectedCount() > 0 ? grid->selectedRow(0) : -1;
}

QString cellText(Grid& grid, int row, const char* key)
{
    return grid.text(row, QLatin1String(key));
}

// The folder a new or copied report goes into for a selected report-library row: the folder
// itself, the folder above a report, or none at the top level.
QString folderFor(Grid& grid, int row, bool rowMayBeFolder)
{
    if (row < 0)
        return {};
    // The caller passes rowMayBeFolder as false when it already knows the row is a report; the
    // search then goes straight to the parent.
    if (rowMayBeFolder && cellText(grid, row, "is") == QLatin1String("folder"))
        return cellText(grid, row, "k");
    const int parent = grid.parentRow(row);
    return parent < 0 ? QString() : cellText(grid, parent, "k");
}

// The row that holds a new folder: the selected folder, the folder of the selected report,
// or none (-1) at the top level.
int folderRowFor(Grid& grid, int row)
{
    if (row < 0)
        return -1;
    if (cellText(grid, row, "is") == QLatin1String("folder"))
        return row;
    return grid.parentRow(row);
}

// The supplier shown by the window the grid sits in (the supplier editor).
QString shownSupplier(Grid* grid)
{
    // Each step may yield null: no grid, no view, or a window that is not a SupplierWindow. The
    // result is then empty and the order is opened without a supplier.
    GridView* view = grid ? GridView::viewOf(*grid) : nullptr;
    auto* editor = view ? qobject_cast<SupplierWindow*>(view->window()) : nullptr;
    return editor ? editor->reuseKey() : QString();
}

} // namespace

// Climbs to the category a row belongs to, for rows down to depth 2. An item at depth 2 goes to
// its parent at depth 1 and then to the row at depth 0, whose id is returned; a row at depth 0 is
// its own category.
QString rowCategoryId(Grid& grid, int row)
{
    const int depth = grid.rowDepth(row);
    int categoryRow = row;
    if (depth >= 1)
        categoryRow = grid.parentRow(categoryRow);
    if (depth >= 2)
        categoryRow = grid.parentRow(categoryRow);
    return cellText(grid, categoryRow, "id");
}

void doItemMenu(int index, PopupMenu& pop, Grid* grid, QWidget* form)
{
    const QString key = chosenKey(pop, index);
    // Only the first selected row counts in this function's own branches. New items take its
    // category; with nothing selected they get an empty one.
    const int first = firstSelected(grid);
    if (key == QLatin1String("newstock")) {
        Routines::openstockitem(QString(), first < 0 ? QString() : rowCategoryId(*grid, first));
    } else if (key == QLatin1String("newfee")) {
        Routines::openfee(QString(), form, first < 0 ? QString() : rowCategoryId(*grid, first));
    } else if (key == QLatin1String("edit")) {
        if (first < 0)
            return;
        const QString id = cellText(*grid, first, "id");
        if (isStock(*grid, first))
            Routines::openstockitem(id, QString());
        else
            Routines::openfee(id, form, QString());
    } else if (key == QLatin1String("newtrans")) {
        Routines::openpayment(QString(), grid, -1, nullptr, QString());
    } else if (key == QLatin1String("newcategory")) {
        Db::Connection& conn = DBCalls::gConn();
        // A count other than 1 means no category row was made, so nothing is added to the tree.
        // The identity below belongs to this insert and must be read before another one runs.
        if (conn.execute(QStringLiteral("insert into [item categories] (name) values "
                                        "('New Category')")) != 1)
            return;
        const int id = DBCalls::lastidentity().toInt();
        WindowFactory::ifOffered<CategoryTree>(form, [&](CategoryTree& tree) {
            const int row = tree.newfolder(id, QStringLiteral("New Category"));
            if (GridView* view = grid ? GridView::viewOf(*grid) : nullptr)
                view->editCell(row, 1);
        });
    } else if (key == QLatin1String("adjuststock")) {
        if (first < 0 || !isStock(*grid, first))
            return;
        grid->cell(first, 4).style().edit.start = GridEditSettings::CurrentCell;
        if (GridView* view = GridView::viewOf(*grid))
            view->editCell(first, 4);
    } else if (key == QLatin1String("delitem")) {
        WindowFactory::ifOffered<CategoryTree>(form,
                                               [](CategoryTree& tree) { tree.delete_selected(); });
    }
}

void doPaymentMenu(int index, PopupMenu& pop, Grid*, QWidget* form)
{
    const QString key = chosenKey(pop, index);
    if (key == QLatin1String("newpayment"))
        WindowFactory::ifOffered<PaymentsList>(
            form, [](PaymentsList& list) { list.addPayment(Routines::gUser()); });
    else if (key == QLatin1String("delpayment"))
        WindowFactory::ifOffered<PaymentsList>(
            form, [](PaymentsList& list) { list.delSelectedPayments(); });
}

void doSupplierMenu(int index, PopupMenu& pop, Grid* grid)
{
    const QString key = chosenKey(pop, index);
    const int selected = grid ? grid->selectedCount() : 0;
    if (key == QLatin1String("newsupp")) {
        Routines::opensupplier(QString());
    } else if (key == QLatin1String("editsupp")) {
        for (int i = 0; i < selected; ++i)
            Routines::opensupplier(cellText(*grid, grid->selectedRow(i), "k"));
    } else if (key == QLatin1String("newPO")) {
        // With nothing selected one order opens without a supplier; with three suppliers selected
        // the loop opens three orders, one for each.
        if (selected == 0)
            Routines::openpurchaseorder(QString(), QString(), nullptr);
        for (int i = 0; i < selected; ++i)
            Routines::openpurchaseorder(QString(), cellText(*grid, grid->selectedRow(i), "k"),
                                        nullptr);
    }
}

void doPOMenu(int index, PopupMenu& pop, Grid* grid)
{
    const QString key = chosenKey(pop, index);
    const QString supplier = shownSupplier(grid);
    if (key == QLatin1String("newPO")) {
        Routines::openpurchaseorder(QString(), supplier, nullptr);
    } else if (key == QLatin1String("editPO") && grid) {
        for (int i = 0; i < grid->selectedCount(); ++i) {
            const int row = grid->selectedRow(i);
            if (cellText(*grid, row, "is") == QLatin1String("PURCHORDER"))
                Routines::openpurchaseorder(cellText(*grid, row, "k"), supplier, nullptr);
        }
    }
}

void doReportEditMenu(int index, PopupMenu& pop, Grid* grid)
{
    const QString key = chosenKey(pop, index);
    if (key.isEmpty())
        return;
    const int first = firstSelected(grid);
    const int selected = grid ? grid->selectedCount() : 0;
    auto isReport = [grid](int row) {
        return cellText(*grid, row, "is") == QLatin1String("report");
    };

    if (key == QLatin1String("newreport")) {
        Routines::openreport(QString(), false,
                             first < 0 ? QString() : folderFor(*grid, first, true));
    } else if (key == QLatin1String("editreport")) {
        for (int i = 0; i < selected; ++i) {
            const int row = grid->selectedRow(i);
            if (isReport(row))
                Routines::openreport(cellText(*grid, row, "k"), false, QString());
        }
    } else if (key == QLatin1String("dupreport")) {
        for (int i = 0; i < selected; ++i) {
            const int row = grid->selectedRow(i);
            if (isReport(row))
                Routines::openreport(cellText(*grid, row, "k"), true, folderFor(*grid, row, false));
        }
    } else if (key == QLatin1String("deletereport")) {
        const Dialogs::Button answer =
            Dialogs::ask({QStringLiteral("Confirm Deletion"),
                          QStringLiteral("Are you sure you wish to delete these items?"),
                          Dialogs::Icon::None, Dialogs::Ok | Dialogs::Cancel, Dialogs::Ok});
        if (answer != Dialogs::Cancel && grid)
            deleteSelectedReports(*grid);
    } else if (key == QLatin1String("newfolder")) {
        if (grid)
            newReportFolder(*grid);
    } else if (key == QLatin1String("importreports")) {
        // This service and the two below may be unset; the command then does nothing.
        if (services().importreports)
            services().importreports(grid);
    } else if (key == QLatin1String("exportreports")) {
        if (services().exportreports)
            services().exportreports(grid);
    } else if (key == QLatin1String("restorequerymodel")) {
        if (services().restorequerymodel)
            services().restorequerymodel();
    }
}

void newReportFolder(Grid& grid)
{
    int newRowId = 0;
    {
        GridRedrawOff redrawOff(grid);
        const int first = firstSelected(&grid);
        const int parentRow = folderRowFor(grid, first);
        const QString parentKey = parentRow < 0 ? QString() : cellText(grid, parentRow, "k");
        // The database comes first: if the insert fails, the error leaves this function before the
        // grid has a new row.
        const QString key = insertReportFolder(parentKey);

        // The parent is remembered by id, with 0 for none, because adding a row can change row
        // numbers.
        const int parentId = parentRow < 0 ? 0 : grid.rowId(parentRow);
        const int row = grid.addRow(QStringLiteral("New Folder"));
        grid.setValue(row, QStringLiteral("k"), key);
        GridStyle& style = grid.rowStyle(row);
        style.picture = QIcon(gIcons().ItemPicture(QStringLiteral("folder")));
        style.bold = true;
        grid.setValue(row, QStringLiteral("is"), QStringLiteral("folder"));
        const int lastColumn = grid.columnLevelOfRow(row).columnCount() - 1;
        for (int column = 1; column <= lastColumn; ++column)
            ListCode::setTreeStyle(grid.cell(row, column));
        // Taken before the move for the same reason: the new row's number may change when it goes
        // under its parent, its id does not.
        newRowId = grid.rowId(row);
        if (parentId != 0)
            grid.moveRow(row, grid.rowOfId(parentId));
    }
    // By now the block has ended and redrawOff is gone, so the name editor opens on a grid that
    // draws again.
    const int row = grid.rowOfId(newRowId);
    if (GridView* view = GridView::viewOf(grid); view && row >= 0)
        view->editRowText(row);
}

// Marks a row in the database and, for a folder, everything the grid holds below it: a folder with
// two reports makes three updates. The grid rows stay, so the child indexes hold during the walk.
void deleteReportNode(Grid& grid, int row)
{
    const QString key = cellText(grid, row, "k");
    if (cellText(grid, row, "is") == QLatin1String("report")) {
        softDeleteReport(key);
        return;
    }
    softDeleteFolder(key);
    for (int i = 0; i < grid.childCount(row); ++i)
        deleteReportNode(grid, grid.childRow(row, i));
}

void deleteSelectedReports(Grid& grid)
{
    // Ids and not row numbers, since each removal further down can shift the rows after it.
    QList<int> selectedIds;
    for (int i = 0; i < grid.selectedCount(); ++i)
        selectedIds << grid.rowId(grid.selectedRow(i));
    {
        // One transaction covers all the marks, and the rows go only after the commit. A report
        // selected together with its folder is reached twice; the second update finds it already
        // marked and matches nothing.
        Db::Transaction transaction(DBCalls::gConn());
        for (qsizetype i = selectedIds.size() - 1; i >= 0; --i)
            deleteReportNode(grid, grid.rowOfId(selectedIds.at(i)));
        transaction.commit();
    }
    for (qsizetype i = selectedIds.size() - 1; i >= 0; --i) {
        const int row = grid.rowOfId(selectedIds.at(i));
        // rowOfId is negative for an id that no longer has a row, as a removal earlier in the loop
        // can cause.
        if (row >= 0)
            grid.removeRow(row);
    }
}

} // namespace menus
