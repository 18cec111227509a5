// The purchase order window: one order to one supplier, its header, its lines with the Shipping
// row, the delivery being received and what was paid. An order is new, unsent, sent (its
// header and lines locked) or closed (nothing changes any more).
#pragma once

#include "core/ui/MenuTargets.h"
#include "core/ui/RecordWindows.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/ReportParameters.h"
#include "lists/ui/RecordFrame.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Currency.h"
#include "platform/popupmenu/PopupMenu.h"
#include "stock/ui/PurchaseOrderCommandRow.h"
#include "stock/ui/PurchaseOrderHeader.h"
#include "stock/ui/PurchaseOrderLinesPane.h"
#include "stock/ui/PurchaseOrderNotesPane.h"
#include "stock/ui/PurchaseOrderPaymentsPane.h"
#include "stock/ui/PurchaseOrderTotalsBar.h"

#include <QDate>
#include <QList>
#include <QVariant>
#include <QWidget>
#include <memory>

class DatePicker;
namespace Stock {
struct PoSave;
struct PoStored;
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
class PoSplits;
class ScanPicker;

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
    explicit frmPurchaseOrder(QWidget* parent = nullptr);
    ~frmPurchaseOrder() override;

    QString reuseKey() const override { return pok; }
    // An empty order key prepares a new order for the supplier (none when empty).
    void set_PO(const QString& orderKey, const QString& supplierKey) override;
    void addDropItems(QObject* source) override;
    bool mayclose() override { return closesUnasked() || checksave(); }
    // The order's own condition for "PURCHORDER"; "(True)" for any other parameter.
    QString makesqlparam(const QString& name, const QString& field) const override;

    // The menu bar of the order windows; a report chosen from Print while the order holds
    // unsaved edits offers to save them first.
    PopupMenu menubar;
    void menubar_Click(int index);
    void menubar_InitPopupMenu(int index);

    // --- The frame (frmPurchaseOrderFrame.cpp) -------------------------------------------------
    // Becoming the active window: the scanner picker claims its device again, the supplier and
    // location lists are read again, and an open item library is told the order's supplier.
    void Form_Activate();
    // Where the splitter bars stand, as the per cent of the room the lines take.
    int notesSplitShare() const;
    int paymentsSplitShare() const;

    // True when the window may be left: nothing unsaved, the edits saved, or let go.
    bool checksave();
    // Saves the whole order or nothing; true when the window is left unchanged. A failure is
    // rolled back and logged, the window keeps its edits and stays changed (unless a line was
    // gone from under it: the order is then shown as stored), and the user is told (a sending
    // save: that the order was not sent).
    bool saveorder(bool sending = false);
    // Shows the order as stored, when it still is; false when it could not be read.
    bool showStoredAgain();
    void cmdSave_Click();
    void cmdsent_Click();

    // --- Payments ---------------------------------------------------------------------------
    // A new payment dated today, of 0, by the payer, from the account ("" for none yet): Save
    // waits for an amount above 0 and an account. Only a sent, open order takes payments.
    void addPayment(const QString& payerKey) override;
    void addPayment(const QString& payerKey, const QString& accountKey);
    // New payments selected go at once; stored ones are hidden and cancelled by the next save.
    void delSelectedPayments() override;
    GridView* tlstpayments() const { return m_lines->paymentsView(); }
    PopupMenu& paymentMenu() { return m_lines->paymentsPane()->menu(); }

    QTabWidget* tabs() const { return m_lines->tabs(); }
    // The day the delivery being entered is booked on.
    QDate receiveDate() const;

    // --- Adding items (frmPurchaseOrderItems.cpp) ---------------------------------------------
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

    QString pok;
    // The stored header as last read: the conditions of the next save.
    Db::LoadedRecord m_loadedHeader;
    bool issent = false;
    bool isclosed = false;
    bool changed = false;
    QString ordervendor;
    Db::Currency totalcost;
    Db::Currency totalpaid;

    Grid& orderLines() const { return m_lines->orderLines(); }
    Grid& receiveLines() const { return m_lines->receiveLines(); }
    Grid& payments() const { return m_lines->payments(); }
    GridView* tlstorder() const { return m_lines->orderView(); }
    GridView* tlstRecvd() const { return m_lines->receiveView(); }
    QComboBox* cmbVendor() const { return m_header->cmbVendor(); }
    QComboBox* cmbStockLocation() const { return m_header->cmbStockLocation(); }
    QLineEdit* txtPO() const { return m_header->txtPO(); }
    QPlainTextEdit* txtdelivery() const { return m_header->txtdelivery(); }
    QPlainTextEdit* txtmynotes() const { return m_notes->txtmynotes(); }
    QPlainTextEdit* txtvendornotes() const { return m_notes->txtvendornotes(); }
    DatePicker* dsent() const { return m_header->dsent(); }
    QCalendarWidget* ddate() const;
    QCheckBox* chkclosed() const { return m_commands->chkclosed(); }
    QPushButton* cmdsent() const { return m_commands->cmdsent(); }
    QPushButton* cmdSave() const { return m_commands->cmdSave(); }
    QString totalPanel() const { return m_totals->totalText(); }
    QString owingPanel() const { return m_totals->owingText(); }

protected:
    void closeEvent(QCloseEvent* event) override { closeRecord(event); }
    // An order whose read-back failed is not saved again half filled.
    bool unsavedChanges() const override { return changed && !m_stale && !m_gone; }
    CloseQuestion closeQuestion() const override;
    bool saveRecord() override { return saveorder(); }
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void layOut();
    void wireEdits();
    void change();
    void retitle();
    // Locks what a sent order no longer lets change, and gives the payments their pane.
    void lockSentHeader();
    void cmbVendor_Click();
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

    bool m_loading = false;
    bool m_stale = false;
    bool m_gone = false;      // a save found the order deleted elsewhere
    bool m_shownOnce = false; // the first show fits the window to its order list
    PoHeaderPanel* m_header = nullptr;
    PoNotesPane* m_notes = nullptr;
    PoSplits* m_splits = nullptr;
    PoLinesPane* m_lines = nullptr;
    PoCommandRow* m_commands = nullptr;
    PoTotalsBar* m_totals = nullptr;
    QSplitter* m_notesSplit = nullptr;
    QWidget* m_ctbmenu = nullptr;
};
