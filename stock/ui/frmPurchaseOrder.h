// The purchase order window: one order to one supplier, its header, its lines with the Shipping
// row, the delivery being received and what was paid. An order is new, unsent, sent (its
// header and lines locked) or closed (nothing changes any more).
#pragma once

#include "core/ui/MenuTargets.h"
#include "core/ui/RecordWindows.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/ReportParameters.h"
#include "lists/ui/RecordFrame.h"
#include "platform/db/Currency.h"
#include "platform/popupmenu/PopupMenu.h"
#include "stock/ui/PurchaseOrderPaymentsPane.h"

#include <QDate>
#include <QList>
#include <QVariant>
#include <QWidget>
#include <memory>

class DatePicker;
namespace Stock {
struct PoSave;
struct PoStored;
struct PoItem;
} // namespace Stock
class Grid;
class GridView;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class PoReceiveTabs;
class ScanPicker;
namespace Db {
class Recordset;
} // namespace Db

class frmPurchaseOrder : public QWidget,
                         public PurchaseOrderWindow,
                         public ReportParameterSource,
                         public SupplierCatalogueListener,
                         public PaymentsList,
                         public RecordFrame
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow PurchaseOrderWindow UnsavedWork ReportParameterSource
                     SupplierCatalogueListener PaymentsList)
public:
    // Where the window keeps its splitter bars in its layout record (per cent).
    static constexpr int kNotesSplitSlot = 0;
    static constexpr int kPaymentsSplitSlot = 1;

    explicit frmPurchaseOrder(QWidget* parent = nullptr);
    ~frmPurchaseOrder() override;

    QString reuseKey() const override { return pok; }
    // An empty order key prepares a new order for the supplier (none when empty).
    void set_PO(const QString& orderKey, const QString& supplierKey) override;
    void addDropItems(QObject* source) override;
    bool mayclose() override { return checksave(); }
    // The order's own condition for "PURCHORDER"; "(True)" for any other parameter.
    QString makesqlparam(const QString& name, const QString& field) const override;

    // The menu bar of the order windows; a report chosen from Print while the order holds
    // unsaved edits offers to save them first.
    PopupMenu menubar;
    void menubar_Click(int index);
    void menubar_InitPopupMenu(int index);

    // --- The frame (frmPurchaseOrderFrame.cpp) -------------------------------------------------
    // The supplier list read again; the chosen supplier stays chosen.
    void refillvendors();
    // Every stock location, deleted ones too (an old order keeps showing its own); the chosen
    // one stays chosen.
    void refillstocklocALL();
    // Becoming the active window: the scanner picker claims its device again, the supplier and
    // location lists are read again, and an open item library is told the order's supplier.
    void Form_Activate();
    // Where the splitter bars stand, as the per cent of the room the lines take.
    int notesSplitShare() const;
    int paymentsSplitShare() const;

    // True when the window may be left: nothing unsaved, the edits saved, or let go.
    bool checksave();
    // Saves the whole order or nothing; true when the window is left unchanged. A failure is
    // rolled back and logged, the window keeps its edits and stays changed, and the user is
    // told (a sending save: that the order was not sent).
    bool saveorder(bool sending = false);
    void cmdSave_Click();
    void cmdsent_Click();

    // --- Payments ---------------------------------------------------------------------------
    // A new payment dated today, of 0, by the payer, from the account ("" for none yet): Save
    // waits for an amount above 0 and an account. Only a sent, open order takes payments.
    void addPayment(const QString& payerKey) override;
    void addPayment(const QString& payerKey, const QString& accountKey);
    // New payments selected go at once; stored ones are hidden and cancelled by the next save.
    void delSelectedPayments() override;
    GridView* tlstpayments() const;
    PopupMenu& paymentMenu() { return m_payments->menu(); }

    QTabWidget* tabs() const { return m_tabs; }
    // The day the delivery being entered is booked on.
    QDate receiveDate() const;

    // --- Adding items (frmPurchaseOrderItems.cpp) ---------------------------------------------
    // One line of a live stock item on the order grid (Qty 1) or the receive list (Rcvd 1 of
    // the delivery being received), at the supplier's cost, else at the item's own cost marked
    // as not listed; -1 when the key names no live stock item.
    int addStockItem(Grid& target, const QString& itemKey);
    int addItemRow(Grid& target, const Stock::PoItem& item);
    // The stock items selected in the source, one line each unless the target has it already;
    // anything else selected is refused with a message.
    void dropStockItems(Grid& source, Grid& target);
    // A stock item scanned: counted up, or added, on the order while unsent and on the delivery
    // being received while sent; refused on a closed order.
    void itemscan(const QString& itemKey);
    // The total of the lines and the Shipping row (removed lines left out) and, for a sent
    // order, what is still owed; editRow of the payments counts as editAmount (-1: none).
    void Retotal(int editRow, Db::Currency editAmount);
    // Re-marks the lines against the catalogue of the order's supplier; a key of another
    // supplier changes nothing, and neither does a sent order.
    void marksupplieritems(const QString& supplierKey) override;
    void setshipping(Db::Currency amount);
    Db::Currency getshipping() const;
    // Lists on the Receive tab what a sent, open order still awaits, each line once however
    // often it runs; the rows of the delivery being entered are listed again. Returns how many.
    int listoutstanding();
    // A box's value for the database: its trimmed text, a combo's item key, Null when blank.
    static QVariant getfieldtext(const QWidget* box);
    // Puts a stored value into a box; Null leaves the box as it is.
    static void setfieldtext(QWidget* box, const QVariant& value);

    QString pok;
    bool issent = false;
    bool isclosed = false;
    bool changed = false;
    QString ordervendor;
    Db::Currency totalcost;
    Db::Currency totalpaid;

    Grid& orderLines() const;
    Grid& receiveLines() const;
    Grid& payments() const;
    GridView* tlstorder() const { return m_tlstorder; }
    GridView* tlstRecvd() const { return m_tlstRecvd; }
    QComboBox* cmbVendor() const { return m_cmbVendor; }
    QComboBox* cmbStockLocation() const { return m_cmbStockLocation; }
    QLineEdit* txtPO() const { return m_txtPO; }
    QPlainTextEdit* txtdelivery() const { return m_txtdelivery; }
    QPlainTextEdit* txtmynotes() const { return m_txtmynotes; }
    QPlainTextEdit* txtvendornotes() const { return m_txtvendornotes; }
    DatePicker* dsent() const { return m_dsent; }
    QCalendarWidget* ddate() const;
    QCheckBox* chkclosed() const { return m_chkclosed; }
    QPushButton* cmdsent() const { return m_cmdsent; }
    QPushButton* cmdSave() const { return m_cmdSave; }
    QString totalPanel() const;
    QString owingPanel() const;

protected:
    void closeEvent(QCloseEvent* event) override { closeRecord(event); }
    // An order whose read-back failed is not saved again half filled.
    bool unsavedChanges() const override { return changed && !m_stale; }
    CloseQuestion closeQuestion() const override;
    bool saveRecord() override { return saveorder(); }
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();
    // The splitter bars where the user left them last time, else where they start.
    void restoreSplits();
    void keepSplit(int slot, const QSplitter* splitter);
    bool m_splitsPlaced = false;
    void wireEdits();
    void fillCombos();
    void change();
    void retitle();
    // Header and lines as a sent order shows them: nothing of the order can be typed.
    void lockSentLines();
    void cmbStockLocation_Click();
    // Locks what a sent order no longer lets change, and gives the payments their pane.
    void lockSentHeader();
    void cmbVendor_Click();
    void tlstorder_AfterEdit(int row, int column);
    void tlstorder_KeyDown(int key);
    Stock::PoSave saveRecords() const;
    void takeSaved(const Stock::PoSave& saved);
    // The stored deliveries of the order under their days' marks, hidden with their days.
    // Shows the order as it is stored: header, lines, deliveries and payments.
    void showStored(const Stock::PoStored& stored);
    // After a save whose order could not be read back: nothing shown may be saved again, and
    // the next action reads the order first.
    void showStale(const QString& number);
    // False while the order still cannot be read.
    bool reloadIfStale();
    void setContentEnabled(bool enabled);
    void refreshsuppliers(const QString& supplierKey);
    void placeScanner();
    // The list a drag brings rows from, when it is a list of the item library.
    Grid* libraryDragSource() const;
    void tlstorder_DragOver(Qt::DropAction* effect);
    void tlstorder_DragDrop();
    // Item-library rows dropped on the Receive tab of a sent, open order join the delivery.
    bool mayReceiveDrop() const;
    void tlstRecvd_DragOver(Qt::DropAction* effect);
    void tlstRecvd_DragDrop();

    bool m_loading = false;
    bool m_stale = false;
    QWidget* m_header = nullptr;
    QComboBox* m_cmbVendor = nullptr;
    QComboBox* m_cmbStockLocation = nullptr;
    QLineEdit* m_txtPO = nullptr;
    QPlainTextEdit* m_txtdelivery = nullptr;
    QPlainTextEdit* m_txtmynotes = nullptr;
    QPlainTextEdit* m_txtvendornotes = nullptr;
    DatePicker* m_dsent = nullptr;
    QCheckBox* m_chkclosed = nullptr;
    QPushButton* m_cmdsent = nullptr;
    QPushButton* m_cmdSave = nullptr;
    QTabWidget* m_tabs = nullptr;
    GridView* m_tlstorder = nullptr;
    GridView* m_tlstRecvd = nullptr;
    GridView* m_tlstpayments = nullptr;
    QSplitter* m_panes = nullptr;
    QSplitter* m_notesSplit = nullptr;
    QWidget* m_ctbmenu = nullptr;
    QLabel* m_orderTotal = nullptr;
    QLabel* m_owing = nullptr;
    QWidget* m_sa = nullptr;
    ScanPicker* m_scanner = nullptr;
    PoPaymentsPane* m_payments = nullptr;
    PoReceiveTabs* m_receiving = nullptr;
};
