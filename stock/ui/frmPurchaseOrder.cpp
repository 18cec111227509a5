/*
 * Runs the purchase order window, from a blank or stored order through editing and payments to
 * saving. set_PO starts a new order or hands a stored one to showStored, which fills the panels
 * and sets issent and isclosed, the flags that decide what stays editable. Edits in the panels
 * lead to change() and, where money is involved, to Retotal(). saveorder gathers the window into
 * one PoSave, stores it, and takeSaved reads the order back. If that reading fails the window is
 * stale, and reloadIfStale must succeed before the next action goes on.
 */
#include "stock/ui/frmPurchaseOrder.h"

#include "billing/ui/EditorControls.h"
#include "core/Dialogs.h"
#include "core/ReportParams.h"
#include "core/RoutinesUser.h"
#include "core/ui/BusyPointer.h"
#include "core/ui/ComboItems.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/ScanPicker.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/ColumnFit.h"
#include "menus/ui/menusBar.h"
#include "menus/ui/menusDispatch.h"
#include "menus/ui/menusItems.h"
#include "platform/base/Clock.h"
#include "platform/datepicker/ui/DatePicker.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/ui/PopupMenuView.h"
#include "stock/PurchaseOrderPayments.h"
#include "stock/PurchaseOrderRead.h"
#include "stock/PurchaseOrderSave.h"
#include "stock/StockLog.h"
#include "stock/ui/PurchaseOrderHeader.h"
#include "stock/ui/PurchaseOrderLines.h"
#include "stock/ui/PurchaseOrderLinesPane.h"
#include "stock/ui/PurchaseOrderPaymentsPane.h"
#include "stock/ui/PurchaseOrderReceiveTabs.h"
#include "stock/ui/PurchaseOrderSplits.h"
#include "stock/ui/PurchaseOrderTotalsBar.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace PoLines = Stock::PoLines;

// The order of the steps counts: layOut makes the panes that the splits and connections need, and
// the header is filled before wireEdits connects it, so that filling cannot mark the order as
// changed.
frmPurchaseOrder::frmPurchaseOrder(QWidget* parent) : QWidget(parent), RecordFrame(this, lcStock())
{
    WindowKinds::mark(this, PurchaseOrderKind);
    layOut();
    frameWindow(true);
    m_header->refill();
    m_splits = new PoSplits(this, m_notesSplit, m_lines, [this] { return savedLayout(); });
    m_splits->place();
    wireEdits();
    PoPaymentsPane* payments = m_lines->paymentsPane();
    connect(payments, &PoPaymentsPane::edited, this, [this] {
        change();
        Retotal(-1, Db::Currency());
    });
    // A transfer dropped on the payments becomes a payment by the current user, with the dropped
    // account filled in.
    connect(payments, &PoPaymentsPane::transferDropped, this,
            [this](const QString& account) { addPayment(Routines::gUser(), account); });
    connect(payments, &PoPaymentsPane::deletePressed, this, [this] { delSelectedPayments(); });
}

frmPurchaseOrder::~frmPurchaseOrder() = default;

void frmPurchaseOrder::layOut()
{
    m_header = new PoHeaderPanel(this);
    m_notes = new PoNotesPane(this);

    // The supplier is passed as a function, so the lines pane gets the header's choice at the
    // moment it asks, not the one at construction.
    m_lines = new PoLinesPane(this, dsent(), [this] { return m_header->supplierKey(); });
    m_notesSplit = new QSplitter(Qt::Horizontal, this);
    m_notesSplit->setObjectName(QStringLiteral("notessplit"));
    m_notesSplit->addWidget(m_lines);
    m_notesSplit->addWidget(m_notes);
    m_notesSplit->setChildrenCollapsible(false);

    m_commands = new PoCommandRow(this);
    // The command row may have no scanner picker, in which case there is nothing to connect.
    if (m_commands->scanner())
        connect(m_commands->scanner(), &ScanPicker::itemscan, this,
                EventGuard::guarded(this, &frmPurchaseOrder::itemscan));
    m_totals = new PoTotalsBar(this);

    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("ctbmenu"));
    bar->setNativeMenuBar(false);
    m_ctbmenu = bar;
    connect(&menubar, &PopupMenu::click, this,
            [this](int index) { EventGuard::run([&] { menubar_Click(index); }); });
    connect(&menubar, &PopupMenu::initPopupMenu, this,
            [this](int index) { EventGuard::run([&] { menubar_InitPopupMenu(index); }); });
    // The menu is first built in the PopupMenu object, and the visible bar is then filled from it.
    EventGuard::run([&] {
        menus::buildMenuBar(menus::PurchaseOrderBar, menubar, this);
        PopupMenuView::fillMenuBar(menubar, bar);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addWidget(m_header);
    layout->addWidget(m_notesSplit, 1);
    // The commands keep a row of their own, so Save never sits over the scanner picker.
    layout->addWidget(m_commands);
    layout->addWidget(m_totals);
}

void frmPurchaseOrder::wireEdits()
{
    // showStored and showStale fill the same panels that send these signals. Without the m_loading
    // test, showing an order would mark it as changed.
    const auto edited = [this] {
        if (!m_loading)
            change();
    };
    connect(m_header, &PoHeaderPanel::edited, this, edited);
    connect(m_notes, &PoNotesPane::edited, this, edited);
    // Qt emits clicked for the user's click but not for setChecked, so showing a stored order's
    // closed state does not come through here.
    connect(chkclosed(), &QCheckBox::clicked, this, edited);
    connect(cmdSave(), &QPushButton::clicked, this,
            [this] { EventGuard::run([&] { cmdSave_Click(); }); });
    connect(cmdsent(), &QPushButton::clicked, this,
            [this] { EventGuard::run([&] { cmdsent_Click(); }); });
    connect(m_header, &PoHeaderPanel::supplierChosen, this,
            [this] { EventGuard::run([&] { cmbVendor_Click(); }); });
    // Line edits alter the order's cost, so they also retotal; delivery edits only mark the order
    // as changed.
    connect(m_lines, &PoLinesPane::linesEdited, this, [this] {
        change();
        Retotal(-1, Db::Currency());
    });
    connect(m_lines, &PoLinesPane::deliveryEdited, this, edited);
}

// --- Loading -----------------------------------------------------------------------------------

void frmPurchaseOrder::set_PO(const QString& orderKey, const QString& supplierKey)
{
    // An empty key starts a new order for the given supplier. With a key the supplier argument is
    // not used, as the stored order brings its own.
    pok = orderKey;
    if (!orderKey.isEmpty()) {
        showStored(Stock::readorder(orderKey));
        return;
    }
    m_loading = true;
    m_loadedHeader = {};
    m_gone = false;
    // The flags are cleared before setshipping, which passes issent on to the lines.
    issent = false;
    isclosed = false;
    setshipping(Db::Currency());
    m_header->startNew(supplierKey, Routines::gUser());
    m_lines->startNew();
    m_loading = false;
    // Cleared once the panels are filled and before retitle, which reads it for the star and the
    // Save button.
    changed = false;
    retitle();
    Retotal(-1, Db::Currency());
}

// Replaces everything in the window with the order as stored, for the first opening as well as for
// each reading again. issent and isclosed must be set before the lines, the shipping and the
// locking, which all depend on them. Unsaved edits are lost, and the stale and gone states end
// here.
void frmPurchaseOrder::showStored(const Stock::PoStored& stored)
{
    m_loading = true;
    m_stale = false;
    m_gone = false;
    pok = stored.key;
    m_loadedHeader = stored.header;
    m_header->showStored(stored);
    m_notes->showStored(stored);
    ordervendor = m_header->supplierKey();
    issent = stored.sent();
    isclosed = stored.closed;
    chkclosed()->setChecked(isclosed);
    m_lines->showStored(stored, issent, isclosed);
    setshipping(stored.shipping);
    if (issent)
        lockSentHeader();
    // Undoes the disabling done by showStale or by a failed reload.
    setContentEnabled(true);
    m_loading = false;
    changed = false;
    retitle();
    Retotal(-1, Db::Currency());
}

int frmPurchaseOrder::listoutstanding()
{
    // The lines are read from the database and not taken from the order grid, so unsaved edits
    // there do not affect what is listed as outstanding.
    const auto lines = Stock::readorderlines(pok);
    return PoLines::listoutstanding(receiveLines(), *lines, {issent, isclosed});
}

// Locks in two stages: a sent order loses its header edits and the Sent button, and a closed one
// also has its command row closed. It relies on showStored having set isclosed.
void frmPurchaseOrder::lockSentHeader()
{
    m_header->lockSent();
    m_notes->lock(isclosed);
    cmdsent()->hide();
    // The payments pane where the user left it (the lines 70 per cent at first).
    m_lines->showSent(isclosed, m_splits->paymentsShare(), minimumHeight());
    if (isclosed)
        m_commands->closeOrder();
}

// --- Payments ----------------------------------------------------------------------------------

void frmPurchaseOrder::addPayment(const QString& payerKey)
{
    addPayment(payerKey, QString());
}

// The reload is tested first on purpose: it can change issent and isclosed, so these must be
// looked at after it. The payment is only a row in the grid until saveRecords collects it.
void frmPurchaseOrder::addPayment(const QString& payerKey, const QString& accountKey)
{
    // Only a sent, open order is paid; nothing else would be stored.
    if (!reloadIfStale() || !issent || isclosed)
        return;
    Stock::PoPayments::add(payments(), payerKey, Stock::payername(payerKey), accountKey);
    change();
    Retotal(-1, Db::Currency());
}

void frmPurchaseOrder::delSelectedPayments()
{
    // The closed test comes first, so nothing is taken from a closed order's grid. When no row was
    // removed, the order is not marked as changed.
    if (isclosed || !Stock::PoPayments::removeSelected(payments()))
        return;
    change();
    Retotal(-1, Db::Currency());
}

// --- Totals and the caption --------------------------------------------------------------------

void frmPurchaseOrder::Retotal(int editRow, Db::Currency editAmount)
{
    // Works out the cost from the order lines and passes it on with what is owing. The callers
    // here give -1 and a zero amount, meaning that no payment row is being typed in.
    totalcost = PoLines::ordertotal(orderLines());
    // Payments are summed only for a sent, open order, the same condition under which addPayment
    // accepts them.
    if (issent && !isclosed)
        totalpaid = Stock::PoPayments::paid(payments());
    m_totals->showTotals(totalcost, issent, isclosed,
                         Stock::PoPayments::owing(totalcost, payments(), editRow, editAmount));
}

void frmPurchaseOrder::change()
{
    // A closed order never becomes changed through here, so it gets no star.
    if (isclosed)
        return;
    changed = true;
    retitle();
}

// Sets the caption and also the state of Save, Sent and Closed. It has to run after any change to
// the flags it reads: changed, m_stale, m_gone, issent and isclosed. An unsaved order numbered
// 1042 shows "*PO #1042", followed by its supplier if there is one.
void frmPurchaseOrder::retitle()
{
    // A save numbers an order left without one: until then the title says what it is.
    const QString number = txtPO()->text().trimmed();
    QString caption = !number.isEmpty() ? QStringLiteral("PO #") + number
                      : pok.isEmpty()   ? QStringLiteral("New Purchase Order")
                                        : QStringLiteral("PO (no number)");
    const QString supplier = ComboItems::text(cmbVendor()).trimmed();
    if (!supplier.isEmpty())
        caption += QStringLiteral(" - ") + supplier;
    setWindowTitle((changed ? QStringLiteral("*") : QString()) + caption);
    const bool complete = m_header->chosen() && PoLines::hasItemLine(orderLines());
    const QString whyNot = Stock::whySaveNot(
        {m_stale, isclosed, changed, !ComboItems::currentKey(cmbVendor()).isEmpty(),
         !ComboItems::currentKey(cmbStockLocation()).isEmpty(), PoLines::hasItemLine(orderLines()),
         Stock::PoPayments::incomplete(payments())});
    // A deleted order outranks the other reasons, and nonDayTip() is asked only when neither of
    // the first two has anything to say.
    Routines::allowCommand(*cmdSave(), m_gone ? QStringLiteral("This purchase order was deleted "
                                                               "elsewhere, so there is nothing "
                                                               "to save it to.")
                                       : whyNot.isEmpty() ? nonDayTip()
                                                          : whyNot);
    // Sending does not need unsaved changes, so a saved order can be sent as it is. It does need
    // the header choices, at least one item line and a sent date that reads as a date.
    cmdsent()->setEnabled(!m_stale && !m_gone && !issent && complete && !dsent()->isNull() &&
                          !dsent()->typedNotADate());
    chkclosed()->setEnabled(!m_stale && !m_gone && !isclosed);
}

// --- The header --------------------------------------------------------------------------------

void frmPurchaseOrder::cmbVendor_Click()
{
    // The empty key means "whatever supplier is chosen now", so the marking is not skipped.
    // change() then puts the new supplier in the caption.
    marksupplieritems(QString());
    change();
}

// --- Lines -------------------------------------------------------------------------------------

void frmPurchaseOrder::setshipping(Db::Currency amount)
{
    // Shipping is kept among the order lines, where getshipping reads it back, so the cost has to
    // be worked out again.
    PoLines::setshipping(orderLines(), amount, issent);
    Retotal(-1, Db::Currency());
}

Db::Currency frmPurchaseOrder::getshipping() const
{
    return PoLines::getshipping(orderLines());
}

void frmPurchaseOrder::marksupplieritems(const QString& supplierKey)
{
    const QString chosen = m_header->supplierKey();
    // A sent order's lines stay as they are. A key that is given must be the chosen supplier's,
    // ignoring case; compare returns non-zero for a different one, and the call then has no effect
    // on this order.
    if (issent || (!supplierKey.isEmpty() && supplierKey.compare(chosen, Qt::CaseInsensitive)))
        return;
    BusyPointer busy;
    PoLines::markAgainstCatalogue(orderLines(), chosen);
    Retotal(-1, Db::Currency());
}

// Qt sends ActivationChange both when a window becomes active and when it stops being so;
// isActiveWindow lets only the first through.
void frmPurchaseOrder::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Of several windows set to one scanner, the one activated last takes its scans.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        EventGuard::run([this] { Form_Activate(); });
}

// --- Leaving -----------------------------------------------------------------------------------

bool frmPurchaseOrder::checksave()
{
    // An order that cannot be saved as it stands is only kept or dropped.
    if (unsavedChanges() &&
        (!cmdSave()->isEnabled() || ComboItems::currentKey(cmbStockLocation()).isEmpty()))
        return Dialogs::ask({.title = tr("Discard Changes"),
                             .text = tr("Are you sure you wish to discard changes?"),
                             .icon = Dialogs::Icon::Question,
                             .buttons = Dialogs::Ok | Dialogs::Cancel}) == Dialogs::Ok;
    // Reached when nothing is unsaved, or when Save is enabled and a stock location is chosen. The
    // branch above asks only about discarding, as an offer to save could not be kept. It reads the
    // Save button's state, so retitle must have run since the last edit.
    return RecordFrame::mayclose();
}

RecordFrame::CloseQuestion frmPurchaseOrder::closeQuestion() const
{
    return {.text = saveChangesTo(tr("this purchase order?")), .icon = Dialogs::Icon::Question};
}

// --- Menus and reports -------------------------------------------------------------------------

void frmPurchaseOrder::menubar_InitPopupMenu(int index)
{
    if (menus::menuInitPopup(menubar, index, this, &orderLines()) !=
        QLatin1String("mnuSupplierTOP"))
        return;
    // An index of zero or less is taken as not found, as with the parent index in menubar_Click.
    if (const int edit = menubar.indexOfKey(QStringLiteral("editsupp")); edit > 0)
        menubar.setEnabled(edit, !m_header->supplierKey().isEmpty());
}

// Handles a click in steps: reload a stale order, settle unsaved changes before a report, try the
// shared menu actions, and only then the Supplier menu's own entries.
void frmPurchaseOrder::menubar_Click(int index)
{
    if (!reloadIfStale())
        return;
    QString key = menus::chosenKey(menubar, index);
    const int parent = menubar.parentOf(index);
    QString parentKey = parent > 0 ? menubar.keyOfIndex(parent) : QString();
    if (parentKey == QLatin1String("mnuPrintTOP") && key.startsWith(QLatin1String("report.")) &&
        changed) {
        const Dialogs::Button answer = Dialogs::ask(
            {.title = tr("Save Changes?"),
             .text = tr("The current changes are not saved, if you generate a report based on "
                        "this purchase order without first saving it, then these changes will "
                        "not appear. Do you wish to save your changes before printing this "
                        "report?"),
             .icon = Dialogs::Icon::Warning,
             .buttons = Dialogs::Yes | Dialogs::No | Dialogs::Cancel});
        // Cancel and a failed save both stop the report. After No it goes ahead on the order as
        // stored, which makesqlparam picks out by pok.
        if (answer == Dialogs::Cancel || (answer == Dialogs::Yes && !saveorder()))
            return;
    }
    // The action applies to the list on the tab in front: the order lines, or else the receiving
    // list.
    Grid* list = tabs()->currentWidget() == tlstorder() ? &orderLines() : &receiveLines();
    // A true result means the shared code dealt with the click. What it leaves is handled below
    // only if it came from the Supplier menu.
    if (menus::menuClick(menubar, index, parentKey, key, this, list, QString(), QString()) ||
        parentKey != QLatin1String("mnuSupplierTOP"))
        return;
    // The Supplier menu acts on this order's supplier.
    const QString supplier = m_header->supplierKey();
    if (key == QLatin1String("newsupp"))
        Routines::opensupplier(QString());
    else if (key == QLatin1String("editsupp") && !supplier.isEmpty())
        Routines::opensupplier(supplier);
    else if (key == QLatin1String("newPO"))
        Routines::openpurchaseorder(QString(), supplier, nullptr);
}

QString frmPurchaseOrder::makesqlparam(const QString& name, const QString& field) const
{
    // Only the PURCHORDER parameter, in any case, is narrowed to this order; any other name is
    // left open to all records.
    if (name.compare(QLatin1String("PURCHORDER"), Qt::CaseInsensitive) != 0)
        return ReportParams::all();
    return ReportParams::equals(field, pok);
}

// --- Saving ------------------------------------------------------------------------------------

Stock::PoSave frmPurchaseOrder::saveRecords() const
{
    // Takes a copy of the window's state without altering anything. wasSent and wasClosed hold the
    // state as loaded while close holds the tick as it is now, so an order being closed by this
    // save can be told from one already closed.
    Stock::PoSave save;
    save.header = {.key = pok,
                   .wasSent = issent,
                   .wasClosed = isclosed,
                   .close = chkclosed()->isChecked(),
                   .user = Routines::gUser(),
                   .loaded = m_loadedHeader};
    m_header->fillSave(save.header);
    m_notes->fillSave(save.header);
    save.shipping = getshipping();
    save.lines = PoLines::lineRecords(orderLines());
    save.receipts = PoLines::receiptRecords(receiveLines());
    // With no valid receiving date, the day selected in the calendar is used.
    save.receiveDate = receiveDate().isValid() ? receiveDate() : ddate()->selectedDate();
    save.deliveryDays = m_lines->receiving()->deliveryDays();
    save.payments = Stock::PoPayments::records(payments());
    return save;
}

bool frmPurchaseOrder::saveorder(bool sending)
{
    // The checks stop at the first one that fails, so only one complaint is shown at a time, and
    // nothing has been stored when false is returned here.
    if (!datesOrSay() || !PoLines::typedCellsReadableOrSay(orderLines()) ||
        !PoLines::receivedCellsReadableOrSay(receiveLines()) ||
        !Stock::PoPayments::typedReadableOrSay(payments()))
        return false;
    // The same object carries results back: takeSaved reads the key, the number and becameSent
    // from it after the save.
    Stock::PoSave save = saveRecords();
    try {
        Stock::saveorder(save);
    } catch (const talvora::Error& error) {
        qCWarning(lcStock).noquote() << "The purchase order could not be saved:" << error.message();
        // The grids were never touched by the save: they keep every edit for another try,
        // unless it was refused for a change or deletion made elsewhere.
        QString said = error.message();
        // Only a change or deletion made elsewhere is handled in this branch. Any other error goes
        // on below, where the order stays marked as changed and can be saved again.
        if (dynamic_cast<const Db::RecordElsewhereError*>(&error)) {
            // Another try would fail the same way: the order as stored now, when it still is.
            if (!showStoredAgain()) {
                // The order itself is gone: the window keeps what was typed, with nothing to
                // save it to.
                said = Db::recordGoneMessage(m_loadedHeader.record());
                // With this flag set, retitle keeps Save off and gives the deletion as the reason.
                // Clearing changed takes the star away.
                m_gone = true;
                changed = false;
                retitle();
            }
            if (sending)
                said += tr(" It has not been recorded as sent.");
            Dialogs::inform(tr("Changed Elsewhere"), said, Dialogs::Icon::Warning);
            return false;
        }
        changed = true;
        retitle();
        if (sending)
            Dialogs::ask({.title = tr("Purchase Order Save Failure"),
                          .text = tr("The Purchase Order could not be saved, so it has not been "
                                     "recorded as sent."),
                          .icon = Dialogs::Icon::Critical,
                          .buttons = Dialogs::Ok});
        else
            Dialogs::ask({.title = tr("Purchase Order Save Failure"),
                          .text = said,
                          .icon = Dialogs::Icon::Critical,
                          .buttons = Dialogs::Ok});
        return false;
    }
    // Reached only once the order is stored. Trouble in reading it back is dealt with in
    // takeSaved, and the result is still true.
    takeSaved(save);
    return true;
}

bool frmPurchaseOrder::showStoredAgain()
{
    try {
        // The order is read before showStored is entered, so a failed read leaves the panels and
        // flags untouched. The failure is only logged here; saveorder tells the user in its own
        // message.
        showStored(Stock::readorder(pok));
        return true;
    } catch (const talvora::Error& error) {
        qCWarning(lcStock).noquote()
            << "The purchase order could not be read again:" << error.message();
        return false;
    }
}

void frmPurchaseOrder::takeSaved(const Stock::PoSave& saved)
{
    // A new order has its key only from the save, and the reading back needs it.
    pok = saved.header.key;
    try {
        showStored(Stock::readorder(pok));
    } catch (const talvora::Error& error) {
        qCWarning(lcStock).noquote()
            << "A saved purchase order could not be read back:" << error.message();
        showStale(saved.header.number);
    }
    // The item library is rebuilt when goods were received or the order has just become sent;
    // saving other edits leaves it alone.
    if (!saved.receipts.isEmpty() || saved.becameSent)
        WindowFactory::broadcastPastErrors<ItemTreeListener>(
            lcStock(), "rebuilding the item library after an order was saved",
            [](ItemTreeListener& library) { library.updatehierarchy(); });
    refreshsuppliers(ordervendor);
    const QString supplier = m_header->supplierKey();
    if (supplier.compare(ordervendor, Qt::CaseInsensitive)) {
        ordervendor = supplier;
        refreshsuppliers(supplier);
    }
}

void frmPurchaseOrder::showStale(const QString& number)
{
    // The number is set under m_loading so that the header's edited signal does not mark the order
    // as changed.
    m_loading = true;
    txtPO()->setText(number);
    m_loading = false;
    // Nothing shown may be saved again: the lines on screen lack what the save stored.
    m_stale = true;
    changed = false;
    setContentEnabled(false);
    retitle();
    m_totals->showNote(tr("Saved; shown again at your next action"));
    Dialogs::ask({.title = tr("Purchase Order Saved"),
                  .text = tr("The purchase order was saved, but it could not be read back to "
                             "show it. It will be read again when you next use this window."),
                  .icon = Dialogs::Icon::Warning,
                  .buttons = Dialogs::Ok});
}

// True means the window shows an order that can be worked on. Payments, menu clicks, Save and Sent
// all ask this first; when the window is not stale it costs nothing.
bool frmPurchaseOrder::reloadIfStale()
{
    if (!m_stale)
        return true;
    try {
        showStored(Stock::readorder(pok));
    } catch (const talvora::Error& error) {
        qCWarning(lcStock).noquote()
            << "A saved purchase order could not be read again:" << error.message();
        // showStored clears m_stale at its start, so an error part way through would leave the
        // window looking current. Setting the state again here covers that as well as a failed
        // read.
        setContentEnabled(false);
        m_stale = true;
        retitle();
        return false;
    }
    return true;
}

void frmPurchaseOrder::setContentEnabled(bool enabled)
{
    // The menu bar and the command row are left out on purpose: a menu click is one of the actions
    // that bring a stale order back.
    m_header->setEnabled(enabled);
    m_notesSplit->setEnabled(enabled);
}

void frmPurchaseOrder::mousePressEvent(QMouseEvent* event)
{
    // Qt passes a mouse press on a disabled pane up to its parent, so clicking on the greyed
    // contents of a stale order reaches this window and reads it again.
    EventGuard::run([this] { reloadIfStale(); });
    QWidget::mousePressEvent(event);
}

void frmPurchaseOrder::refreshsuppliers(const QString& supplierKey)
{
    // Without a supplier there is no list of orders to refresh.
    if (supplierKey.isEmpty())
        return;
    WindowFactory::broadcastPastErrors<SupplierOrdersListener>(
        lcStock(), "listing a supplier's orders again",
        [&](SupplierOrdersListener& window) { window.refreshorders(supplierKey); });
}

void frmPurchaseOrder::cmdSave_Click()
{
    if (!reloadIfStale())
        return;
    saveorder();
    // saveorder returns without a retitle when a typed value cannot be read, so the caption and
    // buttons are brought up to date here.
    retitle();
}

void frmPurchaseOrder::cmdsent_Click()
{
    // Comes before the question, so the user confirms the order as it is stored now and not a
    // stale picture of it.
    if (!reloadIfStale())
        return;
    if (Dialogs::ask({.title = tr("Confirm sent order"),
                      .text = tr("This action will lock the delivery address, purchase order "
                                 "items, quantities and prices, are you sure?"),
                      .icon = Dialogs::Icon::Question,
                      .buttons = Dialogs::Ok | Dialogs::Cancel}) != Dialogs::Ok)
        return;
    saveorder(true);
}

QDate frmPurchaseOrder::receiveDate() const
{
    // This date can be invalid; saveRecords then falls back on the calendar from ddate().
    return m_lines->receiving()->receiveDate();
}

QCalendarWidget* frmPurchaseOrder::ddate() const
{
    return m_lines->receiving()->calendar();
}
