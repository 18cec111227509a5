// The transaction window: one payer, the bills being paid and the money of this payment, worked
// out again whenever the amounts or the bills change.
#pragma once

#include "billing/PaymentTotals.h"
#include "billing/TransactionSave.h"
#include "billing/ui/BillCells.h"
#include "core/ui/RecordWindows.h"
#include "core/ui/SizePicker.h"
#include "lists/ui/RecordFrame.h"
#include "platform/db/Currency.h"

#include <QVariant>
#include <QWidget>
#include <optional>
#include <vector>

class Grid;
class GridView;
class PopupMenu;
class cDrag;
class cToolTip;
class QCalendarWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ScanPicker;

class frmPayment : public QWidget, public PaymentWindow, public SizePickerOwner, public RecordFrame
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow PaymentWindow SizePickerOwner UnsavedWork)
public:
    explicit frmPayment(QWidget* parent = nullptr);
    ~frmPayment() override;

    QString reuseKey() const override;
    // The closing question, asked when something is unsaved and the transaction could be
    // taken: false when the user cancelled or the save failed.
    bool mayclose() override;
    void setup(const QString& payerKey, QObject* sourceList, int sourceRow,
               const QString& fixedPayerKey) override;

    // The payer from the member's record (an unknown key leaves the payer as it was), then the
    // key's unpaid items.
    void setup_by_studentk(const QString& key);

    // --- Bills (frmPaymentBills.cpp) --------------------------------------------------------
    // The selected rows of a list (a Grid or a GridView) by their kind.
    void MY_tlstBills_DragDrop(QObject* source) override;
    // The order rows under an expanded member row, else the member's unpaid items.
    void add_all_from_student(Grid& list, int row);
    void add_all_from_family();
    // Order rows only; the member is the one behind the row.
    void add_order_from_node(Grid& list, int row);
    // A stock row of the list goes to the size picker.
    void new_order_from_source(Grid& list, int row);
    void new_scanitem(const QString& itemKey);
    void add_items(int quantity, const QString& itemKey, const QString& description,
                   Db::Currency exTax, Db::Currency price, const cTax* tax,
                   const QString& detail) override;
    // One bill row; an item already listed, or of no known item type, is passed over.
    void add_order(const BillCells::BillLine& line);
    // The tick of a row's Supplied box; none when the row shows a date or a word there.
    std::optional<bool> supplyTick(int row) const;

    // --- Saving (frmPaymentSave.cpp) -----------------------------------------------------------
    // Checks the money, then saves the whole transaction or nothing; true once committed. After
    // the commit the rows hold their keys and paid amounts, and the item library and the member
    // lists are told. Another open transaction window is not read again behind its user's back:
    // its own save meets what changed and names it.
    bool savetransaction();
    // Reads again what each saved bill has been paid and the payer's credit, then the totals,
    // keeping what was typed where it still applies; a bill whose item is gone or cancelled
    // leaves the list.
    void reverify();
    // False, after "Transaction Error", when a bill's Supplied box is shown and not ticked.
    bool checksupplied() const;

    // --- Totals ------------------------------------------------------------------------------
    void recalc();
    void retitle();
    // Whether the money as it stands allows the transaction to be taken.
    bool okAllowed() const { return m_okAllowed; }

    QString payerk;
    QString fixedpayerk;
    Db::Currency creditavailable;
    Db::Currency allocated;
    Db::Currency owingnet;
    Db::Currency change;
    // Set by Cancel and by a successful save: the window then closes without a question.
    bool closeok = false;
    // The retained credit as typed, kept while the transaction is not for the member.
    QString savedcredit;

    Grid& bills() const;
    QLineEdit* txtpay() const { return m_txtpay; }
    QLineEdit* txtcredit() const { return m_txtcredit; }
    QLabel* lblPayer() const { return m_lblPayer; }
    QLabel* lblinitial() const { return m_lblinitial; }
    QLabel* lblalloc() const { return m_lblalloc; }
    QLabel* lblowing() const { return m_lblowing; }
    QLabel* lbltotal() const { return m_lbltotal; }
    QCheckBox* chkfor() const { return m_chkfor; }
    QPushButton* cmdOK() const { return m_cmdOK; }

    // The bill list's context menu, "PaymentsMenu", and what its entries do by position.
    void buildpopup();
    void popupcommand(int index);
    const PopupMenu& paymentsMenu() const { return *m_billMenu; }

protected:
    void closeEvent(QCloseEvent* event) override { closeRecord(event); }
    bool unsavedChanges() const override;
    CloseQuestion closeQuestion() const override;
    bool saveRecord() override { return savetransaction(); }
    void recordClosed() override;
    // The transaction goes with the window: nothing more is asked of it.
    void dropChanges() override { closeok = true; }
    void changeEvent(QEvent* event) override;

private:
    // The payer caption while nobody is chosen.
    static inline const QString kNonMember = QStringLiteral("NON-REGISTERED PERSON");

    // The bill list's columns fit their captions and bills, and the window grows to show them.
    void fitToContents();
    std::vector<Billing::BillLine> saveLines() const;
    Billing::TransactionMoney saveMoney() const;
    void putSavedLines(const std::vector<Billing::BillLine>& lines);
    // A supply date the line now has in place of its tick box.
    void showSupplied(const Billing::BillLine& line);
    void broadcastmembers(const QStringList& members);
    void payerfromlist(Grid& list);
    // Each row of the unpaid items the statement reads for key; member values from `member`,
    // or from the row's own columns when it is null.
    void addUnpaid(const QString& sql, const QString& key, const BillCells::BillLine* member);
    void openPicker(const QString& itemKey, const QVariant& family, const QString& caption);
    // The window's commands, the payer label's drop, the scanner and the layout.
    void wireCommands();
    void layOut();
    void placeScanner();
    void Form_Activate();
    void chkfor_Click();
    void cmdCredit_Click();
    void clearRetainedCredit();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdshowitems_Click();
    void lblPayer_DragDrop();
    // The size picker open for this window, if any.
    QWidget* sizePicker() const;
    bool somethingUnsaved() const;
    // True when both amount boxes hold amounts; otherwise the user is told which does not, and
    // it takes the focus.
    bool amountsReadable();

    void setpayer(const QString& key, const QString& number, const QString& first,
                  const QString& last, const QString& grade, const QString& belt);
    std::vector<Billing::BillMoney> billRows() const;
    void putBillRows(const std::vector<Billing::BillMoney>& rows);
    void checkok();

    // Editing the bill list (frmPaymentEditing.cpp).
    void wireBillEditing();
    void tlstBills_BeforeEdit(int row, int column);
    void tlstBills_AfterEdit(int row, int column);
    void tlstBills_KeyDown(int key);
    void tlstBills_MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                             double y);
    void tlstBills_DragDrop();
    void supply_selected_items();
    void remove_selected_items();
    void cancel_selected_items();

    QString m_number, m_first, m_last, m_grade, m_belt, m_payerCaption;
    Billing::PaymentTotals m_totals;
    bool m_okAllowed = false;
    GridView* m_tlstBills;
    QLabel* m_lblPayer;
    QCheckBox* m_chkfor;
    QCalendarWidget* m_vwhen;
    QLineEdit* m_txtpay;
    QLineEdit* m_txtcredit;
    QLabel* m_lblinitial;
    QLabel* m_lblalloc;
    QLabel* m_lblowing;
    QLabel* m_lbltotal;
    QPushButton* m_cmdOK;
    PopupMenu* m_billMenu = nullptr;
    cDrag* m_billDrag = nullptr;
    cToolTip* m_billTip = nullptr;
    // The cell an edit opened on and what it held then, for a typed text that is no amount.
    int m_editRowId = 0;
    int m_editColumn = -1;
    QVariant m_editBefore;
    QPushButton* m_cmdCancel = nullptr;
    QPushButton* m_cmdCredit = nullptr;
    QPushButton* m_cmdshowitems = nullptr;
    QWidget* m_sa = nullptr;
    ScanPicker* m_scanner = nullptr;
};
