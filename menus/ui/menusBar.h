// The menu bars of the twelve list and record windows, built from the window-kind code each
// window passes. The window shows the bar in its menu toolbar and sends its clicks and
// openings to menuClick and menuInitPopup.
#pragma once

class PopupMenu;
class QWidget;

namespace menus {

// Window-kind codes.
enum MenuBarKind
{
    MemberListBar = 0,    // frmStudents, frmContracts
    MonthBar = 1,         // frmMonth
    EventsBar = 2,        // frmEvent
    MemberRecordBar = 3,  // frmStudent
    ReportLibraryBar = 4, // frmReports
    ScheduleBar = 5,      // frmSched
    SuppliersBar = 6,     // frmSuppliers
    PurchaseOrderBar = 7, // frmPurchaseOrder
    StockLibraryBar = 8,  // frmStockLibrary
    FeesBar = 9,          // frmFees
    AccountsBar = 10,     // frmAccount
};

// Empties the menu object, attaches it to the form and adds the kind's menus in order.
void buildMenuBar(MenuBarKind kind, PopupMenu& menubar, QWidget* form);
// The &Edit menu ("Select &All") for the member lists, month, events, report library, suppliers and
// purchase order bars; nothing for the others.
void addEditMenu(MenuBarKind kind, PopupMenu& menubar, int parent, QWidget* form);

} // namespace menus
