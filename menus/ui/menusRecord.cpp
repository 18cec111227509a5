/*
 * Builds the member window's result, transaction and custom-field menus and carries out the
 * commands chosen in them. Each setup function fills a popup and stores it by name; the matching
 * do function turns the chosen index into a key and acts on the grid's window or its selected
 * rows. The rules for custom fields come from a shared FieldHandler whose functions may be empty,
 * so they are tested before use. Deleting fields writes to the database within one transaction and
 * touches the grid only after the commit.
 */
#include "menus/ui/menusRecord.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/MenuTargets.h"
#include "core/ui/ModalDialog.h"
#include "core/ui/RecordWindows.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "menus/ui/menusItems.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QDialog>

namespace menus {
namespace {

// One handler for the whole program, created empty on first use. It is returned by reference so
// that setFieldHandler can replace it in place.
FieldHandler& fieldHandler()
{
    static FieldHandler handler;
    return handler;
}

// The window holding the grid: the member window these menus belong to.
QWidget* windowOf(const Grid& grid)
{
    const GridView* view = GridView::viewOf(grid);
    return view ? view->window() : nullptr;
}

// Copies the row numbers out, so the loops that use them do not depend on the selection staying
// the same while rows are changed or removed.
QList<int> selectedRows(const Grid& grid)
{
    QList<int> rows;
    for (int i = 0; i < grid.selectedCount(); ++i)
        rows << grid.selectedRow(i);
    return rows;
}

void clearFields(Grid& grid)
{
    // Without a view, or in a window that is not a CustomFieldsWindow, the cast gives null and no
    // cell is cleared, as the edit could not be reported for saving.
    auto* member = qobject_cast<CustomFieldsWindow*>(windowOf(grid));
    if (!member)
        return;
    for (int row : selectedRows(grid)) {
        GridCell value = grid.cell(row, 2);
        // A check box is cleared to unchecked; other kinds of field get an empty value.
        if (grid.cellView(row, 2).look.editKind == GridEditSettings::CheckBox)
            value.setCheck(Qt::Unchecked);
        else
            value.setValue(QVariant());
        // A cleared field is an edited field: the member window must save it.
        member->customchanged(row);
    }
    // Called once after the loop, not once for each row.
    member->change(8);
}

void deleteFields(Grid& grid)
{
    const Dialogs::Button answer = Dialogs::ask(
        {QStringLiteral("Confirm Field Deletion"),
         QStringLiteral("Are you sure you want to delete the selected fields from ALL members?"),
         Dialogs::Icon::Warning, Dialogs::Ok | Dialogs::Cancel});
    if (answer != Dialogs::Ok)
        return;
    const QList<int> rows = selectedRows(grid);
    Db::Connection& db = DBCalls::gConn();
    try {
        // One transaction covers the whole selection: if the third of three fields fails, the
        // first two are undone as well. Being local to the try block, it is destroyed before the
        // handler below rereads the mandatory fields.
        Db::Transaction tx(db);
        for (int row : rows) {
            const QString field = grid.text(row, QStringLiteral("k"));
            // Rows are marked with a deletion time, not erased. The "deleted is null" condition
            // keeps the earlier time of values that were already deleted.
            db.execute(QStringLiteral("update [meta-data] set deleted=now() where metak=? and "
                                      "deleted is null"),
                       {field});
            Db::updateRecord(db,
                             QStringLiteral("update [meta-field] set deleted=now() where metak=?"),
                             {field}, QStringLiteral("custom field"));
            // No member may go on owing a field that is gone.
            if (fieldHandler().deletefield)
                fieldHandler().deletefield(field);
        }
        tx.commit();
    } catch (...) {
        // Rolled back: the member record reads its mandatory fields again.
        if (StartupHooks::hooks().loadmandatory)
            StartupHooks::hooks().loadmandatory();
        throw;
    }
    // Reached only after the commit, so a failed deletion leaves the list as it was. Going
    // backwards keeps the remaining numbers valid when the rows are in ascending order: with rows
    // 2 and 5, removing 2 first would move 5 to 4.
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        grid.removeRow(rows.at(i));
}

} // namespace

void setupResultMenu(PopupMenu& pop, QWidget* form, QObject* window)
{
    Q_UNUSED(form);
    // addResultItems fits the fill parameter, so the same items can serve as a menu of their own
    // here or go under another parent elsewhere.
    storeMenu(pop, window, QStringLiteral("ResultMenu"), addResultItems);
}

void addResultItems(PopupMenu& pop, int parent)
{
    addItem(pop, QStringLiteral("&New Results"), parent, QStringLiteral("trophy"),
            QStringLiteral("addresult"));
    addItem(pop, QStringLiteral("&Delete Results"), parent, QStringLiteral("delete"),
            QStringLiteral("delresult"));
}

void doResultMenu(int index, PopupMenu& pop, Grid& grid)
{
    // If nothing was chosen the key is empty and matches neither command.
    const QString key = chosenKey(pop, index);
    if (key == QLatin1String("addresult"))
        WindowFactory::ifOffered<ResultsList>(windowOf(grid),
                                              [](ResultsList& list) { list.newresults(); });
    else if (key == QLatin1String("delresult"))
        WindowFactory::ifOffered<ResultsList>(windowOf(grid),
                                              [](ResultsList& list) { list.delselectedresults(); });
}

void setupTransMenu(PopupMenu& pop, QObject* window)
{
    storeMenu(pop, window, QStringLiteral("TransMenu"), addTransItems);
}

void addTransItems(PopupMenu& pop, int parent)
{
    // Whether the item is enabled is settled when the menu is built, not when it is opened from
    // the store.
    addCommand(pop, QStringLiteral("New &Transaction..."), parent, QStringLiteral("money"),
               QStringLiteral("newtrans"), WindowFactory::has(PaymentKind));
}

void doTransMenu(int index, PopupMenu& pop, Grid& grid)
{
    if (chosenKey(pop, index) != QLatin1String("newtrans"))
        return;
    // The member window's key is the member it shows.
    if (const StudentWindow* member = WindowFactory::offerOf(StudentKind, windowOf(grid)))
        Routines::openpayment(member->reuseKey(), &grid, -1, nullptr, QString());
}

void setFieldHandler(FieldHandler handler)
{
    fieldHandler() = std::move(handler);
}

// Reads the installed handler while building, so setFieldHandler must run first; otherwise
// "&Mandatory" and "&Requested" are added disabled.
void setupFieldMenu(PopupMenu& pop, QObject* window)
{
    startMenu(pop, window);
    addCommand(pop, QStringLiteral("&New Field..."), 0, QStringLiteral("field"),
               QStringLiteral("newfield"), WindowFactory::has(AddCustomFieldKind));
    addItem(pop, QStringLiteral("&Clear Field"), 0, QString(), QStringLiteral("clearfield"));
    addItem(pop, QStringLiteral("-"), 0, QString(), QString(), false);
    addItem(pop, QStringLiteral("&Mandatory"), 0, QString(), QStringLiteral("mandatory"),
            bool(fieldHandler().togglemandatory));
    addItem(pop, QStringLiteral("&Requested"), 0, QString(), QStringLiteral("requested"),
            bool(fieldHandler().togglerequested));
    addItem(pop, QStringLiteral("&Delete Field"), 0, QStringLiteral("delete"),
            QStringLiteral("delfield"));
    pop.store(QStringLiteral("TransMenu"));
}

void doFieldMenu(int index, PopupMenu& pop, Grid& grid)
{
    const QString key = chosenKey(pop, index);
    if (key == QLatin1String("newfield")) {
        ModalDialog::run(AddCustomFieldKind, windowOf(grid),
                         [&](CustomFieldDialog& dialog) { dialog.setList(&grid); });
    } else if (key == QLatin1String("clearfield")) {
        clearFields(grid);
    } else if (key == QLatin1String("mandatory") && fieldHandler().togglemandatory) {
        // The item's check mark gives the present state, so the wanted state is its opposite. That
        // one value goes to every selected row: with the mark set, all of them become not
        // mandatory, whatever each was before.
        const bool mandatory = !pop.isChecked(pop.indexOfKey(key));
        for (int row : selectedRows(grid))
            fieldHandler().togglemandatory(windowOf(grid), grid, row, false, mandatory);
    } else if (key == QLatin1String("requested") && fieldHandler().togglerequested) {
        // Works as for "mandatory": one new state, taken from the check mark, for all selected
        // rows.
        const bool requested = !pop.isChecked(pop.indexOfKey(key));
        for (int row : selectedRows(grid))
            fieldHandler().togglerequested(windowOf(grid), grid, row, requested);
    } else if (key == QLatin1String("delfield")) {
        deleteFields(grid);
    }
}

} // namespace menus
