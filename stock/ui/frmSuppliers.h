// The one window of suppliers and purchase orders: the Suppliers tab lists every supplier with
// its unsent and open orders and what it is owed (inactive ones hidden unless asked for), the
// Purchase Orders tab every order with its lines. Suppliers are opened, made inactive and given
// new orders from here; stock items dragged from the item library onto a supplier start an
// order. Closing it asks nothing, and ends the program when no other main window is open.
#pragma once

#include "core/ui/RefreshListeners.h"
#include "core/ui/ReportParameters.h"
#include "lists/ui/ExpandedList.h"
#include "lists/ui/MainListFrame.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QString>

class QAction;
class QTabBar;

class frmSuppliers : public MainListFrame,
                     public RepopulatingList,
                     public SupplierOrdersListener,
                     public ReportParameterSource
{
    Q_OBJECT
    Q_INTERFACES(RepopulatingList SupplierOrdersListener ReportParameterSource)

public:
    // The columns of the Suppliers list.
    enum SupplierColumn
    {
        kSupplierName = 1,
        kSupplierActive = 5
    };

    explicit frmSuppliers(QWidget* parent = nullptr);

    // The suppliers again from the database; inactive ones stay hidden or shown as the toolbar
    // toggle says.
    void repopulate() override;
    // The Purchase Orders list again from the database, with the opened orders opened again.
    void repopPO();
    // An order was saved: both lists again (the orders only once they have been shown).
    void refreshorders(const QString& supplierKey) override;
    // "PURCHORDER": the selected orders on the Purchase Orders tab; "Vendor": the selected
    // suppliers on the Suppliers tab; neither is narrowed on the other tab.
    QString makesqlparam(const QString& kind, const QString& name) const override;
    // "&Edit Supplier..." on the menu is enabled only while a supplier is selected.
    void enableeditsupp(PopupMenu& menu) const;

    GridView* tlstSuppliers() const { return list(); }
    GridView* tlstPO() const { return m_po; }
    QTabBar* tabs() const { return m_tabs; }
    QAction* inactiveButton() const { return m_inactive; }
    PopupMenu& supplierMenu() { return m_supplierMenu; }
    PopupMenu& orderMenu() { return m_orderMenu; }

protected:
    void listDoubleClicked(int row) override;
    void listCellEdited(int row, int column) override;
    void listMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                       double y) override;
    void listDropped(const QMimeData* data, Qt::DropAction effect, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers modifiers, double x, double y) override;
    void menuClicked(int index) override;
    void menuOpening(int index) override;
    void toolClicked(QAction* tool) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void setupbars();
    void setuptabs();
    void tabChanged(int tab);
    void wireOrders();
    void tlstPO_MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                          double y);
    // The selected rows' keys as a condition on `name`, those of the kind only when given.
    static QString keysIn(const Grid& grid, const QString& name, const QString& onlyKind);

    QTabBar* m_tabs = nullptr;
    GridView* m_po = nullptr;
    cDrag* m_poDrag = nullptr;
    QAction* m_inactive = nullptr;
    bool m_pofilled = false;
    // Opened without a size of its own: each list of orders up to the first with rows widens it
    // to its columns.
    bool m_fitForOrders = false;
    ExpandedList m_expanded;
    PopupMenu m_supplierMenu;
    PopupMenu m_orderMenu;
};
