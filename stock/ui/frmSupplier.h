// The supplier editor: one window per open supplier, with its details (name, telephone numbers,
// e-mail, address, whether it is still used), the catalogue of stock items it sells with its
// prices and codes, and its purchase orders. A new supplier shows its details only until its
// first save gives it a key. Suppliers are never deleted, only made inactive.
#pragma once

#include "core/ui/RecordWindows.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/ReportParameters.h"
#include "lists/ui/ExpandedList.h"
#include "lists/ui/RecordFrame.h"
#include "platform/db/ChangedFields.h"
#include "platform/popupmenu/PopupMenu.h"
#include "stock/Stock.h"

#include <QString>
#include <QWidget>
#include <memory>

class Grid;
class GridView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class cDrag;
namespace Db {
class RowEditor;
}

class frmSupplier : public QWidget,
                    public SupplierWindow,
                    public ReportParameterSource,
                    public SupplierOrdersListener,
                    public RecordFrame
{
    Q_OBJECT
    Q_INTERFACES(
        ReusableWindow SupplierWindow ReportParameterSource UnsavedWork SupplierOrdersListener)

public:
    // The columns of the Stock Items list.
    enum ItemColumn
    {
        kItemName = 1,
        kItemSize = 2,
        kItemPrice = 3,
        kItemCode = 4,
        kItemColumns = 5
    };

    explicit frmSupplier(QWidget* parent = nullptr);
    ~frmSupplier() override;

    QString reuseKey() const override { return m_k; }
    // An empty key starts a new supplier; a key that names no supplier raises, and the opener
    // shows the message and no window.
    void set_supplier(const QString& supplierKey) override;
    // Writes the details to the database; the first save of a new supplier gives it its key.
    bool dosave();
    bool addsupplier();
    void showStored();
    void shownAfterSave();
    void refillloccombos();
    // "Vendor" is answered with this supplier; other parameters are not narrowed.
    QString makesqlparam(const QString& kind, const QString& name) const override;
    bool changed() const { return m_changed; }

    // The Stock Items tab.
    void items_init();
    // The catalogue again from the database, keeping open rows and the current row.
    void repopulate_items();
    // Takes the selected item rows out of the catalogue (folders and families are passed over)
    // and fills the list again.
    void removeitems();
    // Open purchase orders of this supplier mark their lines against the catalogue again.
    void markopenorders();
    // Adds the rows of the list a drag came from: stock items, and every live size of a
    // family, each once, in one transaction.
    void tlstItems_OLEDragDrop(QObject* source);

    // The Purchase Orders tab.
    void orders_init();
    // This supplier's orders again from the database, keeping open orders open.
    void repopulate_orders();
    // An order of this supplier was saved: its list again.
    void refreshorders(const QString& supplierKey) override;
    // "&Open Purchase Order..." only while a row is selected.
    void enablePOMenu();
    // Stock items dragged onto the list: below the orders a new order, on an order that order.
    void tlstOrders_OLEDragDrop(QObject* source, double x, double y);
    PopupMenu& poMenu() { return m_poMenu; }

    GridView* tlstItems() const { return m_items; }
    GridView* tlstOrders() const { return m_orders; }

protected:
    void closeEvent(QCloseEvent* event) override { closeRecord(event); }
    bool unsavedChanges() const override { return m_changed && !m_gone; }
    CloseQuestion closeQuestion() const override;
    bool saveRecord() override { return dosave(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void buildDetails(QWidget* panel);
    void setuptabs();
    void addStoredTabs();
    void loadFields();
    void change();
    void retitle();
    // After a save found the supplier deleted elsewhere: what is stored shows, nothing saves.
    void showGone();
    void addresschanged();
    void cmdOK_Click();
    void cmdCancel_Click();
    void startNewRow();
    void tlstItems_CellEdited(int row, int column);
    // A typed Default Cost is stored at once; a text that is no amount is named and not stored.
    void catalogueCostTyped(int row, const QString& extk);
    void fillFamily(int row);
    static QString itemTreeKey(const Grid& grid, int row);
    void wireOrders();
    void tlstOrders_MouseDown(Qt::MouseButtons buttons, double x, double y);

    QString m_k;
    bool m_changed = false;
    bool m_gone = false; // deleted elsewhere under the window
    bool m_loading = false;
    bool m_itemsReady = false;
    bool m_ordersReady = false;
    // The supplier as stored when the window was filled: its save writes what differs from it.
    Db::LoadedRecord m_loaded;
    std::unique_ptr<Db::RowEditor> m_row;
    ExpandedList m_expanded;
    ExpandedList m_expandedOrders;
    PopupMenu m_poMenu;
    Stock::SizeCache m_sizes;

    QTabWidget* m_tabs = nullptr;
    QWidget* pdetails = nullptr;
    QWidget* pitems = nullptr;
    QWidget* porders = nullptr;
    QLineEdit* txtname = nullptr;
    QLineEdit* txthomephone = nullptr;
    QLineEdit* txtbusphone = nullptr;
    QLineEdit* txtmobphone = nullptr;
    QLineEdit* txtemail = nullptr;
    QLineEdit* txtstreet = nullptr;
    QComboBox* cmbsuburb = nullptr;
    QComboBox* cmbstates = nullptr;
    QComboBox* cmbcountry = nullptr;
    QLineEdit* txtpostcode = nullptr;
    QCheckBox* chkactive = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    GridView* m_items = nullptr;
    GridView* m_orders = nullptr;
    cDrag* m_itemsDrag = nullptr;
    cDrag* m_ordersDrag = nullptr;
};
