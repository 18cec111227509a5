// The context menus of the stock item library, the purchase order's payments, the suppliers
// list, the supplier editor's orders, the report library and the options window's peripherals;
// their item routines also fill the &Item, &Supplier and &Reports menus of the menu bars.
#pragma once

class PopupMenu;
class QWidget;

namespace menus {

// Each empties the popup object, attaches it to the window, adds its items at the top level
// and stores the menu: "itemmenu", "PaymentMenu", "SupplierMenu", "POMenu", "reporteditMenu",
// "SerialMenu".
void setupItemMenu(PopupMenu& pop, QWidget* window);
void setupPaymentMenu(PopupMenu& pop, QWidget* window);
void setupSupplierMenu(PopupMenu& pop, QWidget* window);
void setupPOMenu(PopupMenu& pop, QWidget* window);
void setupReportEditMenu(PopupMenu& pop, QWidget* window);
void setupPeripheralMenu(PopupMenu& pop, QWidget* window);

// The items under a parent (0: the top level).
void addItemMenuItems(PopupMenu& pop, int parent);
void addSupplierItems(PopupMenu& pop, int parent);
void addPOItems(PopupMenu& pop, int parent);
void addReportEditItems(PopupMenu& pop, int parent);

} // namespace menus
