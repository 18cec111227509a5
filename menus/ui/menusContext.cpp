/*
 * Builds the context menus by passing item routines to storeMenu, which takes the popup, the
 * window, a menu name and the routine that adds the items. Most named routines work on a parent
 * index, so the same list can hang under a stored context menu or under a menu bar heading.
 * Commands go through addCommand, which asks commandAvailable about the key; separators and the
 * payment and peripheral items call addItem directly and skip that test. An item's key is what the
 * click handlers later compare, so a key changed here must change there too.
 */
#include "menus/ui/menusContext.h"

#include "menus/ui/menusItems.h"
#include "menus/ui/menusServices.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QWidget>

namespace menus {
namespace {

// An item whose command can run here, else shown disabled.
int addCommand(PopupMenu& pop, const QString& caption, int parent, const QString& iconKey,
               const QString& key)
{
    // Availability is asked once, while the item is being added. A command that becomes available
    // later stays disabled until its menu is built again.
    return addItem(pop, caption, parent, iconKey, key, commandAvailable(key));
}

} // namespace

// The order of the calls is the order handed to the popup, so a new command belongs next to its
// group, between the separators.
void addItemMenuItems(PopupMenu& pop, int parent)
{
    addCommand(pop, QStringLiteral("New Item Category..."), parent, QStringLiteral("folder"),
               QStringLiteral("newcategory"));
    addCommand(pop, QStringLiteral("New Stock Item..."), parent, QStringLiteral("crate"),
               QStringLiteral("newstock"));
    addCommand(pop, QStringLiteral("New Fee..."), parent, QStringLiteral("money"),
               QStringLiteral("newfee"));
    addCommand(pop, QStringLiteral("Edit Item..."), parent, QString(), QStringLiteral("edit"));
    // This separator has an empty key, so it cannot be looked up by key afterwards.
    addItem(pop, QStringLiteral("-"), parent, QString(), QString());
    addCommand(pop, QStringLiteral("New &Transaction...\tCtrl+T"), parent, QStringLiteral("money"),
               QStringLiteral("newtrans"));
    addCommand(pop, QStringLiteral("Adjust Stock Level"), parent, QString(),
               QStringLiteral("adjuststock"));
    addItem(pop, QStringLiteral("-"), parent, QString(), QString());
    addCommand(pop, QStringLiteral("Delete"), parent, QStringLiteral("delete"),
               QStringLiteral("delitem"));
}

// In the captions, the ampersand marks the access letter and the text after the tab names a
// shortcut; nothing in this routine binds that shortcut.
void addSupplierItems(PopupMenu& pop, int parent)
{
    addCommand(pop, QStringLiteral("&New Supplier...\tCtrl+N"), parent, QStringLiteral("truck"),
               QStringLiteral("newsupp"));
    addCommand(pop, QStringLiteral("&Edit Supplier...\tCtrl+E"), parent, QString(),
               QStringLiteral("editsupp"));
    addItem(pop, QStringLiteral("-"), parent, QString(), QString(), false);
    addCommand(pop, QStringLiteral("New &Purchase Order..."), parent, QStringLiteral("clipboard"),
               QStringLiteral("newPO"));
}

// "newPO" is also the key used in addSupplierItems, so both entries get the same answer from
// commandAvailable.
void addPOItems(PopupMenu& pop, int parent)
{
    addCommand(pop, QStringLiteral("New &Purchase Order..."), parent, QStringLiteral("clipboard"),
               QStringLiteral("newPO"));
    addCommand(pop, QStringLiteral("&Open Purchase Order..."), parent, QString(),
               QStringLiteral("editPO"));
}

// Unlike the other lists, the separators here carry keys of their own, "reporteditsep1" and
// "reporteditsep2", which tell them apart from each other and from the commands.
void addReportEditItems(PopupMenu& pop, int parent)
{
    addCommand(pop, QStringLiteral("&New Report..."), parent, QStringLiteral("printer"),
               QStringLiteral("newreport"));
    addCommand(pop, QStringLiteral("&Edit Report..."), parent, QString(),
               QStringLiteral("editreport"));
    addCommand(pop, QStringLiteral("&Duplicate Report..."), parent, QString(),
               QStringLiteral("dupreport"));
    addCommand(pop, QStringLiteral("New &Folder..."), parent, QStringLiteral("folder"),
               QStringLiteral("newfolder"));
    addItem(pop, QStringLiteral("-"), parent, QString(), QStringLiteral("reporteditsep1"));
    addCommand(pop, QStringLiteral("Delete\tDEL"), parent, QStringLiteral("delete"),
               QStringLiteral("deletereport"));
    addItem(pop, QStringLiteral("-"), parent, QString(), QStringLiteral("reporteditsep2"));
    addCommand(pop, QStringLiteral("&Import Reports..."), parent, QStringLiteral("import"),
               QStringLiteral("importreports"));
    addCommand(pop, QStringLiteral("Ex&port Reports..."), parent, QStringLiteral("export"),
               QStringLiteral("exportreports"));
    addCommand(pop, QStringLiteral("Restore Query &Model..."), parent, QString(),
               QStringLiteral("restorequerymodel"));
}

void setupItemMenu(PopupMenu& pop, QWidget* window)
{
    storeMenu(pop, window, QStringLiteral("itemmenu"), addItemMenuItems);
}

void setupPaymentMenu(PopupMenu& pop, QWidget* window)
{
    // These items exist only in this menu, so they are added by a local routine instead of a named
    // one. They use addItem without an availability argument, so commandAvailable has no say in
    // them.
    storeMenu(pop, window, QStringLiteral("PaymentMenu"), [](PopupMenu& menu, int parent) {
        addItem(menu, QStringLiteral("&New Payment...\tCtrl+N"), parent, QStringLiteral("money"),
                QStringLiteral("newpayment"));
        addItem(menu, QStringLiteral("&Delete Payment...\tDel"), parent, QStringLiteral("delete"),
                QStringLiteral("delpayment"));
    });
}

void setupSupplierMenu(PopupMenu& pop, QWidget* window)
{
    storeMenu(pop, window, QStringLiteral("SupplierMenu"), addSupplierItems);
}

void setupPOMenu(PopupMenu& pop, QWidget* window)
{
    storeMenu(pop, window, QStringLiteral("POMenu"), addPOItems);
}

void setupReportEditMenu(PopupMenu& pop, QWidget* window)
{
    storeMenu(pop, window, QStringLiteral("reporteditMenu"), addReportEditItems);
}

// Both items have empty keys, so code handling this menu cannot tell them apart by key.
void setupPeripheralMenu(PopupMenu& pop, QWidget* window)
{
    storeMenu(pop, window, QStringLiteral("SerialMenu"), [](PopupMenu& menu, int parent) {
        addItem(menu, QStringLiteral("New Peripheral"), parent, QString(), QString());
        addItem(menu, QStringLiteral("Delete Peripheral"), parent, QStringLiteral("delete"),
                QString());
    });
}

} // namespace menus
