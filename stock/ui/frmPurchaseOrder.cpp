#include "stock/ui/frmPurchaseOrder.h"

#include "billing/ui/EditorControls.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/Dialogs.h"
#include "core/ReportParams.h"
#include "core/RoutinesUser.h"
#include "core/ui/BusyPointer.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/ScanPicker.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "menus/ui/menusBar.h"
#include "menus/ui/menusDispatch.h"
#include "menus/ui/menusItems.h"
#include "platform/base/Clock.h"
#include "platform/datepicker/ui/DatePicker.h"
#include "platform/db/Connection.h"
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
#include "stock/ui/PurchaseOrderLines.h"
#include "stock/ui/PurchaseOrderPaymentsPane.h"
#include "stock/ui/PurchaseOrderReceiveTabs.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace PoLines = Stock::PoLines;

namespace {

QPlainTextEdit* poNotesBox(QWidget* parent, const char* name)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setTabChangesFocus(true);
    return box;
}

QString boxText(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(box))
        return text->toPlainText();
    if (const auto* combo = qobject_cast<const QComboBox*>(box))
        return ComboItems::text(combo);
    return {};
}

} // namespace

frmPurchaseOrder::frmPurchaseOrder(QWidget* parent) : QWidget(parent), RecordFrame(this, lcStock())
{
    WindowKinds::mark(this, PurchaseOrderKind);
    layOut();
    frameWindow(true);
    PoLines::ordersgrid_init(receiveLines());
    PoLines::ordersgrid_init(orderLines());
    m_payments = new PoPaymentsPane(this, m_tlstpayments);
    for (Grid* grid : {&orderLines(), &receiveLines()}) {
        // The delivery's own columns show once the order is sent.
        grid->allLevels().column(PoLines::Rcvd).setVisible(false);
        grid->allLevels().column(PoLines::Sent).setVisible(false);
    }
    refillvendors();
    refillstocklocALL();
    restoreSplits();
    wireEdits();
    connect(m_payments, &PoPaymentsPane::edited, this, [this] {
        change();
        Retotal(-1, Db::Currency());
    });
    connect(m_payments, &PoPaymentsPane::transferDropped, this,
            [this](const QString& account) { addPayment(Routines::gUser(), account); });
    connect(m_payments, &PoPaymentsPane::deletePressed, this, [this] { delSelectedPayments(); });
}

frmPurchaseOrder::~frmPurchaseOrder() = default;

Grid& frmPurchaseOrder::orderLines() const
{
    return m_tlstorder->grid();
}

Grid& frmPurchaseOrder::receiveLines() const
{
    return m_tlstRecvd->grid();
}

Grid& frmPurchaseOrder::payments() const
{
    return m_tlstpayments->grid();
}

void frmPurchaseOrder::layOut()
{
    auto* header = new QWidget(this);
    m_header = header;
    auto* form = new QFormLayout(header);
    m_cmbVendor = new QComboBox(header);
    m_cmbVendor->setObjectName(QStringLiteral("cmbVendor"));
    m_cmbStockLocation = new QComboBox(header);
    m_cmbStockLocation->setObjectName(QStringLiteral("cmbStockLocation"));
    m_txtPO = new QLineEdit(header);
    m_txtPO->setObjectName(QStringLiteral("txtPO"));
    m_dsent = new DatePicker(header);
    m_dsent->setObjectName(QStringLiteral("dsent"));
    m_txtdelivery = poNotesBox(header, "txtdelivery");
    m_txtvendornotes = poNotesBox(header, "txtvendornotes");
    m_txtmynotes = poNotesBox(header, "txtmynotes");
    form->addRow(tr("Supplier:"), m_cmbVendor);
    form->addRow(tr("Stock Location:"), m_cmbStockLocation);
    form->addRow(tr("PO #:"), m_txtPO);
    form->addRow(tr("Sent:"), m_dsent);
    form->addRow(tr("Deliver To:"), m_txtdelivery);
    // A few lines of address, so the lines below keep the room.
    m_txtdelivery->setMaximumHeight(m_txtdelivery->fontMetrics().lineSpacing() * 5);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tlstorder = new GridView(m_tabs);
    m_tlstorder->setObjectName(QStringLiteral("tlstorder"));
    m_tabs->addTab(m_tlstorder, tr("&Order"));
    m_receiving = new PoReceiveTabs(this, m_tabs, m_dsent);
    m_tlstRecvd = m_receiving->receiveView();

    m_tlstpayments = new GridView(this);
    m_tlstpayments->setObjectName(QStringLiteral("tlstpayments"));
    m_panes = new QSplitter(Qt::Vertical, this);
    m_panes->setObjectName(QStringLiteral("orderpanes"));
    m_panes->addWidget(m_tabs);
    m_panes->addWidget(m_tlstpayments);
    m_panes->setChildrenCollapsible(false);

    // The notes beside the lines, a quarter of the width.
    auto* notes = new QWidget(this);
    notes->setObjectName(QStringLiteral("notespane"));
    auto* notesLayout = new QVBoxLayout(notes);
    notesLayout->setContentsMargins(0, 0, 0, 0);
    notesLayout->addWidget(new QLabel(tr("Notes to the Supplier:"), notes));
    notesLayout->addWidget(m_txtvendornotes, 1);
    notesLayout->addWidget(new QLabel(tr("My Notes (Internal Use Only):"), notes));
    notesLayout->addWidget(m_txtmynotes, 1);
    m_notesSplit = new QSplitter(Qt::Horizontal, this);
    m_notesSplit->setObjectName(QStringLiteral("notessplit"));
    m_notesSplit->addWidget(m_panes);
    m_notesSplit->addWidget(notes);
    m_notesSplit->setChildrenCollapsible(false);

    m_chkclosed = new QCheckBox(tr("Close the Purchase Order"), this);
    m_chkclosed->setObjectName(QStringLiteral("chkclosed"));
    m_cmdsent = new QPushButton(tr("Send"), this);
    m_cmdsent->setObjectName(QStringLiteral("cmdsent"));
    m_cmdSave = new QPushButton(tr("Save"), this);
    m_cmdSave->setObjectName(QStringLiteral("cmdSave"));
    placeScanner();
    auto* commands = new QHBoxLayout;
    commands->addWidget(m_chkclosed);
    commands->addStretch(1);
    commands->addWidget(m_sa);
    commands->addWidget(m_cmdsent);
    commands->addWidget(m_cmdSave);

    auto* status = new QStatusBar(this);
    m_orderTotal = new QLabel(status);
    m_orderTotal->setObjectName(QStringLiteral("Order Total"));
    m_owing = new QLabel(status);
    m_owing->setObjectName(QStringLiteral("owing"));
    status->addWidget(m_orderTotal, 1);
    status->addWidget(m_owing, 1);

    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("ctbmenu"));
    bar->setNativeMenuBar(false);
    m_ctbmenu = bar;
    connect(&menubar, &PopupMenu::click, this,
            [this](int index) { EventGuard::run([&] { menubar_Click(index); }); });
    connect(&menubar, &PopupMenu::initPopupMenu, this,
            [this](int index) { EventGuard::run([&] { menubar_InitPopupMenu(index); }); });
    EventGuard::run([&] {
        menus::buildMenuBar(menus::PurchaseOrderBar, menubar, this);
        PopupMenuView::fillMenuBar(menubar, bar);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addWidget(header);
    layout->addWidget(m_notesSplit, 1);
    // The commands keep a row of their own, so Save never sits over the scanner picker.
    layout->addLayout(commands);
    layout->addWidget(status);
}

void frmPurchaseOrder::wireEdits()
{
    const auto edited = [this] {
        if (!m_loading)
            change();
    };
    connect(m_txtPO, &QLineEdit::textEdited, this, edited);
    for (QPlainTextEdit* box : {m_txtdelivery, m_txtmynotes, m_txtvendornotes})
        connect(box, &QPlainTextEdit::textChanged, this, edited);
    connect(m_dsent, &DatePicker::changed, this, edited);
    connect(m_chkclosed, &QCheckBox::clicked, this, edited);
    connect(m_notesSplit, &QSplitter::splitterMoved, this,
            [this] { keepSplit(kNotesSplitSlot, m_notesSplit); });
    connect(m_panes, &QSplitter::splitterMoved, this,
            [this] { keepSplit(kPaymentsSplitSlot, m_panes); });
    connect(m_cmdSave, &QPushButton::clicked, this,
            [this] { EventGuard::run([&] { cmdSave_Click(); }); });
    connect(m_cmdsent, &QPushButton::clicked, this,
            [this] { EventGuard::run([&] { cmdsent_Click(); }); });
    connect(m_cmbVendor, &QComboBox::activated, this,
            [this] { EventGuard::run([&] { cmbVendor_Click(); }); });
    connect(m_cmbStockLocation, &QComboBox::currentIndexChanged, this,
            [this] { EventGuard::run([&] { cmbStockLocation_Click(); }); });
    connect(&orderLines(), &Grid::cellEdited, this,
            EventGuard::guarded(this, &frmPurchaseOrder::tlstorder_AfterEdit));
    // A typed delivery counts as an edit: Save waits for it.
    connect(&receiveLines(), &Grid::cellEdited, this, [this] {
        if (!m_loading)
            change();
    });
    m_tlstorder->installEventFilter(this);
    m_tlstorder->setAcceptsDrops(true);
    connect(m_tlstorder, &GridView::dragOver, this,
            [this](const QMimeData*, Qt::DropAction* effect, Qt::MouseButtons,
                   Qt::KeyboardModifiers, double, double,
                   int) { EventGuard::run([&] { tlstorder_DragOver(effect); }); });
    connect(m_tlstorder, &GridView::dropped, this,
            [this] { EventGuard::run([&] { tlstorder_DragDrop(); }); });
    m_tlstRecvd->setAcceptsDrops(true);
    connect(m_tlstRecvd, &GridView::dragOver, this,
            [this](const QMimeData*, Qt::DropAction* effect, Qt::MouseButtons,
                   Qt::KeyboardModifiers, double, double,
                   int) { EventGuard::run([&] { tlstRecvd_DragOver(effect); }); });
    connect(m_tlstRecvd, &GridView::dropped, this,
            [this] { EventGuard::run([&] { tlstRecvd_DragDrop(); }); });
}

// --- Loading -----------------------------------------------------------------------------------

void frmPurchaseOrder::set_PO(const QString& orderKey, const QString& supplierKey)
{
    pok = orderKey;
    if (!orderKey.isEmpty()) {
        showStored(Stock::readorder(orderKey));
        return;
    }
    m_loading = true;
    if (!supplierKey.isEmpty())
        ComboItems::selectKey(m_cmbVendor, supplierKey);
    const QString lastAddress = Stock::lastdelivery(Routines::gUser());
    if (!lastAddress.isEmpty())
        m_txtdelivery->setPlainText(lastAddress);
    issent = false;
    isclosed = false;
    setshipping(Db::Currency());
    if (m_cmbStockLocation->count() > 0) {
        // The first location's own address, when it has one, replaces the user's last one.
        if (!Stock::locationaddress(ComboItems::key(m_cmbStockLocation, 0)).trimmed().isEmpty())
            m_txtdelivery->clear();
        m_cmbStockLocation->setCurrentIndex(0);
    }
    m_tlstpayments->setVisible(false);
    m_loading = false;
    changed = false;
    retitle();
    Retotal(-1, Db::Currency());
}

void frmPurchaseOrder::showStored(const Stock::PoStored& stored)
{
    m_loading = true;
    m_stale = false;
    pok = stored.key;
    const bool wasSent = issent;
    ComboItems::selectKey(m_cmbVendor, stored.supplier);
    ordervendor = ComboItems::currentKey(m_cmbVendor);
    issent = stored.sent();
    isclosed = stored.closed;
    if (issent)
        m_dsent->setValue(stored.sentDate);
    m_txtPO->setText(stored.number);
    if (!stored.locationk.isNull()) {
        const QSignalBlocker quiet(m_cmbStockLocation);
        ComboItems::selectKey(m_cmbStockLocation, stored.locationk.toString());
    }
    setfieldtext(m_txtdelivery, stored.delivery);
    setfieldtext(m_txtmynotes, stored.notes);
    setfieldtext(m_txtvendornotes, stored.comment);
    m_chkclosed->setChecked(isclosed);
    if (issent && !wasSent)
        lockSentLines();
    m_receiving->fillDeliveries(*stored.deliveries, issent, isclosed);
    PoLines::repopulate_orders(orderLines(), *stored.lines, {issent, isclosed});
    Stock::PoPayments::fill(payments(), *stored.payments);
    stored.lines->moveFirst();
    PoLines::listoutstanding(receiveLines(), *stored.lines, {issent, isclosed});
    m_receiving->adddeliverytabs();
    setshipping(stored.shipping);
    // An unsent order has nothing paid: the lines take the whole pane.
    m_tlstpayments->setVisible(issent);
    if (issent)
        lockSentHeader();
    m_payments->setState(issent, isclosed);
    setContentEnabled(true);
    m_loading = false;
    changed = false;
    retitle();
    Retotal(-1, Db::Currency());
}

int frmPurchaseOrder::listoutstanding()
{
    const auto lines = Stock::readorderlines(pok);
    return PoLines::listoutstanding(receiveLines(), *lines, {issent, isclosed});
}

void frmPurchaseOrder::lockSentHeader()
{
    for (QWidget* box : std::initializer_list<QWidget*>{m_txtPO, m_txtdelivery, m_txtvendornotes,
                                                        m_cmbVendor, m_cmbStockLocation, m_dsent})
        box->setEnabled(false);
    m_cmdsent->hide();
    if (!isclosed)
        m_receiving->addReceiveTab();
    // The payments pane: where the user left it (the lines 70 per cent at first), never under
    // 20 per cent. A window not shown yet has no height of its own: its smallest one stands in,
    // and the splitter's shares place the panes at the first layout.
    const int height = m_panes->isVisible() ? m_panes->height() : minimumHeight();
    m_tlstpayments->setMinimumHeight(height / 5);
    const int lines = paymentsSplitShare();
    if (m_panes->isVisible())
        m_panes->setSizes({height * lines / 100, height * (100 - lines) / 100});
    if (isclosed) {
        m_cmdSave->hide();
        m_txtmynotes->setEnabled(false);
        m_sa->setEnabled(false);
        m_receiving->removeReceiveTab();
    }
}

void frmPurchaseOrder::lockSentLines()
{
    for (Grid* grid : {&orderLines(), &receiveLines()}) {
        GridLevel& level = grid->allLevels();
        for (int column : {PoLines::Cost, PoLines::Qty, PoLines::Total, PoLines::Rcvd})
            level.column(column).style().edit.start = GridEditSettings::Never;
        for (int column : {PoLines::StockCol, PoLines::Waiting, PoLines::Unsent, PoLines::Held})
            level.column(column).setVisible(false);
        level.column(PoLines::Rcvd).setVisible(true);
    }
    // Typed deliveries are the receive list's own.
    receiveLines().allLevels().column(PoLines::Rcvd).style().edit.start =
        GridEditSettings::CurrentCell;
    m_receiving->startReceiveDate();
}

// --- Payments ----------------------------------------------------------------------------------

void frmPurchaseOrder::addPayment(const QString& payerKey)
{
    addPayment(payerKey, QString());
}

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
    if (isclosed || !Stock::PoPayments::removeSelected(payments()))
        return;
    change();
    Retotal(-1, Db::Currency());
}

GridView* frmPurchaseOrder::tlstpayments() const
{
    return m_tlstpayments;
}

// --- Totals and the caption --------------------------------------------------------------------

void frmPurchaseOrder::Retotal(int editRow, Db::Currency editAmount)
{
    totalcost = PoLines::ordertotal(orderLines());
    m_orderTotal->setText(tr("Total cost: ") + EditorControls::currencyText(totalcost));
    if (isclosed) {
        m_owing->setText(tr("Order Closed"));
        return;
    }
    if (!issent) {
        m_owing->setText(tr("Order not sent"));
        return;
    }
    totalpaid = Stock::PoPayments::paid(payments());
    if (editRow >= 0 && editRow < payments().rowCount() &&
        payments().filterValue(editRow) != Stock::PoPayments::kRemoved)
        totalpaid +=
            editAmount - PoLines::moneyOf(payments().value(editRow, QStringLiteral("payment")));
    const Db::Currency owing = (totalcost - totalpaid).roundCents();
    m_owing->setText(owing.isZero() ? tr("Fully Paid")
                                    : tr("Owing: ") + EditorControls::currencyText(owing));
}

QString frmPurchaseOrder::totalPanel() const
{
    return m_orderTotal->text();
}

QString frmPurchaseOrder::owingPanel() const
{
    return m_owing->text();
}

void frmPurchaseOrder::change()
{
    if (isclosed)
        return;
    changed = true;
    retitle();
}

void frmPurchaseOrder::retitle()
{
    QString caption = QStringLiteral("PO #") + m_txtPO->text().trimmed();
    const QString supplier = ComboItems::text(m_cmbVendor).trimmed();
    if (!supplier.isEmpty())
        caption += QStringLiteral(" - ") + supplier;
    setWindowTitle((changed ? QStringLiteral("*") : QString()) + caption);
    const bool complete = !ComboItems::currentKey(m_cmbVendor).isEmpty() &&
                          !ComboItems::currentKey(m_cmbStockLocation).isEmpty() &&
                          PoLines::hasItemLine(orderLines());
    m_cmdSave->setEnabled(!m_stale && !isclosed && changed && complete &&
                          Stock::PoPayments::complete(payments()));
    m_cmdsent->setEnabled(!m_stale && !issent && complete && !m_dsent->isNull());
    m_chkclosed->setEnabled(!m_stale && !isclosed);
}

// --- Fields ------------------------------------------------------------------------------------

QVariant frmPurchaseOrder::getfieldtext(const QWidget* box)
{
    const QString text = boxText(box).trimmed();
    if (text.isEmpty())
        return {};
    if (const auto* combo = qobject_cast<const QComboBox*>(box)) {
        const QString key = ComboItems::currentKey(combo);
        if (!key.isEmpty())
            return key;
    }
    return text;
}

void frmPurchaseOrder::setfieldtext(QWidget* box, const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return;
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setText(value.toString());
    else if (auto* text = qobject_cast<QPlainTextEdit*>(box))
        text->setPlainText(value.toString());
    else if (auto* combo = qobject_cast<QComboBox*>(box))
        ComboItems::setText(combo, value.toString());
}

void frmPurchaseOrder::cmbStockLocation_Click()
{
    // A typed address is kept; a blank box takes the address of the location chosen.
    const bool blankdelivery = m_txtdelivery->toPlainText().trimmed().isEmpty();
    const QString location = ComboItems::currentKey(m_cmbStockLocation);
    if (blankdelivery && !location.isEmpty()) {
        const QString address = Stock::locationaddress(location);
        if (!address.isEmpty())
            m_txtdelivery->setPlainText(address);
    }
    if (!m_loading)
        change();
}

void frmPurchaseOrder::cmbVendor_Click()
{
    marksupplieritems(QString());
    change();
}

// --- Lines -------------------------------------------------------------------------------------

void frmPurchaseOrder::setshipping(Db::Currency amount)
{
    PoLines::setshipping(orderLines(), amount, issent);
    Retotal(-1, Db::Currency());
}

Db::Currency frmPurchaseOrder::getshipping() const
{
    return PoLines::getshipping(orderLines());
}

void frmPurchaseOrder::marksupplieritems(const QString& supplierKey)
{
    const QString chosen = ComboItems::currentKey(m_cmbVendor);
    if (issent || (!supplierKey.isEmpty() && supplierKey.compare(chosen, Qt::CaseInsensitive)))
        return;
    BusyPointer busy;
    PoLines::markAgainstCatalogue(orderLines(), chosen);
    Retotal(-1, Db::Currency());
}

void frmPurchaseOrder::tlstorder_AfterEdit(int row, int column)
{
    Grid& lines = orderLines();
    if (row >= 0 && row < lines.rowCount()) {
        const QString key = lines.allLevels().column(column).key();
        PoLines::lineEdited(lines, row, column, lines.value(row, key));
        change();
    }
    Retotal(-1, Db::Currency());
}

void frmPurchaseOrder::tlstorder_KeyDown(int key)
{
    if (key != Qt::Key_Delete && key != Qt::Key_Backspace)
        return;
    if (issent) {
        Dialogs::ask({.title = tr("Order Locked"),
                      .text = tr("You cannot modify an order that has already been sent."),
                      .icon = Dialogs::Icon::Warning,
                      .buttons = Dialogs::Ok});
        return;
    }
    PoLines::removeSelected(orderLines());
    change();
    Retotal(-1, Db::Currency());
}

void frmPurchaseOrder::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Of several windows set to one scanner, the one activated last takes its scans.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        EventGuard::run([this] { Form_Activate(); });
}

bool frmPurchaseOrder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tlstorder && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            EventGuard::run([&] { tlstorder_KeyDown(key); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- Leaving -----------------------------------------------------------------------------------

bool frmPurchaseOrder::checksave()
{
    // An order that cannot be saved as it stands is only kept or dropped.
    if (unsavedChanges() &&
        (!m_cmdSave->isEnabled() || ComboItems::currentKey(m_cmbStockLocation).isEmpty()))
        return Dialogs::ask({.title = tr("Discard Changes"),
                             .text = tr("Are you sure you wish to discard changes?"),
                             .icon = Dialogs::Icon::Question,
                             .buttons = Dialogs::Ok | Dialogs::Cancel}) == Dialogs::Ok;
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
    if (const int edit = menubar.indexOfKey(QStringLiteral("editsupp")); edit > 0)
        menubar.setEnabled(edit, !ComboItems::currentKey(m_cmbVendor).isEmpty());
}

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
        if (answer == Dialogs::Cancel || (answer == Dialogs::Yes && !saveorder()))
            return;
    }
    Grid* list = m_tabs->currentWidget() == m_tlstorder ? &orderLines() : &receiveLines();
    if (menus::menuClick(menubar, index, parentKey, key, this, list, QString(), QString()) ||
        parentKey != QLatin1String("mnuSupplierTOP"))
        return;
    // The Supplier menu acts on this order's supplier.
    const QString supplier = ComboItems::currentKey(m_cmbVendor);
    if (key == QLatin1String("newsupp"))
        Routines::opensupplier(QString());
    else if (key == QLatin1String("editsupp") && !supplier.isEmpty())
        Routines::opensupplier(supplier);
    else if (key == QLatin1String("newPO"))
        Routines::openpurchaseorder(QString(), supplier, nullptr);
}

QString frmPurchaseOrder::makesqlparam(const QString& name, const QString& field) const
{
    if (name.compare(QLatin1String("PURCHORDER"), Qt::CaseInsensitive) != 0)
        return ReportParams::all();
    return ReportParams::equals(field, pok);
}

// --- Saving ------------------------------------------------------------------------------------

Stock::PoSave frmPurchaseOrder::saveRecords() const
{
    Stock::PoSave save;
    save.header = {.key = pok,
                   .supplier = ComboItems::currentKey(m_cmbVendor),
                   .sentDate = m_dsent->value(),
                   .wasSent = issent,
                   .wasClosed = isclosed,
                   .locationk = getfieldtext(m_cmbStockLocation),
                   .delivery = getfieldtext(m_txtdelivery),
                   .notes = getfieldtext(m_txtmynotes),
                   .comment = getfieldtext(m_txtvendornotes),
                   .number = m_txtPO->text().trimmed(),
                   .close = m_chkclosed->isChecked(),
                   .user = Routines::gUser()};
    save.shipping = getshipping();
    save.lines = PoLines::lineRecords(orderLines());
    save.receipts = PoLines::receiptRecords(receiveLines());
    save.receiveDate =
        m_receiving->receiveDate().isValid() ? m_receiving->receiveDate() : ddate()->selectedDate();
    save.deliveryDays = m_receiving->deliveryDays();
    save.payments = Stock::PoPayments::records(payments());
    return save;
}

bool frmPurchaseOrder::saveorder(bool sending)
{
    if (!PoLines::typedCellsReadableOrSay(orderLines()) ||
        !Stock::PoPayments::typedReadableOrSay(payments()))
        return false;
    Stock::PoSave save = saveRecords();
    try {
        Stock::saveorder(save);
    } catch (const talvora::Error& error) {
        qCWarning(lcStock).noquote() << "The purchase order could not be saved:" << error.message();
        // The grids were never touched by the save: they keep every edit for another try.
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
                          .text = error.message(),
                          .icon = Dialogs::Icon::Critical,
                          .buttons = Dialogs::Ok});
        return false;
    }
    takeSaved(save);
    return true;
}

void frmPurchaseOrder::takeSaved(const Stock::PoSave& saved)
{
    pok = saved.header.key;
    try {
        showStored(Stock::readorder(pok));
    } catch (const talvora::Error& error) {
        qCWarning(lcStock).noquote()
            << "A saved purchase order could not be read back:" << error.message();
        showStale(saved.header.number);
    }
    if (!saved.receipts.isEmpty() || saved.becameSent)
        WindowFactory::broadcastPastErrors<ItemTreeListener>(
            lcStock(), "rebuilding the item library after an order was saved",
            [](ItemTreeListener& library) { library.updatehierarchy(); });
    refreshsuppliers(ordervendor);
    const QString supplier = ComboItems::currentKey(m_cmbVendor);
    if (supplier.compare(ordervendor, Qt::CaseInsensitive)) {
        ordervendor = supplier;
        refreshsuppliers(supplier);
    }
}

void frmPurchaseOrder::showStale(const QString& number)
{
    m_loading = true;
    m_txtPO->setText(number);
    m_loading = false;
    // Nothing shown may be saved again: the lines on screen lack what the save stored.
    m_stale = true;
    changed = false;
    setContentEnabled(false);
    retitle();
    m_owing->setText(tr("Saved; shown again at your next action"));
    Dialogs::ask({.title = tr("Purchase Order Saved"),
                  .text = tr("The purchase order was saved, but it could not be read back to "
                             "show it. It will be read again when you next use this window."),
                  .icon = Dialogs::Icon::Warning,
                  .buttons = Dialogs::Ok});
}

bool frmPurchaseOrder::reloadIfStale()
{
    if (!m_stale)
        return true;
    try {
        showStored(Stock::readorder(pok));
    } catch (const talvora::Error& error) {
        qCWarning(lcStock).noquote()
            << "A saved purchase order could not be read again:" << error.message();
        setContentEnabled(false);
        m_stale = true;
        retitle();
        return false;
    }
    return true;
}

void frmPurchaseOrder::setContentEnabled(bool enabled)
{
    m_header->setEnabled(enabled);
    m_notesSplit->setEnabled(enabled);
}

void frmPurchaseOrder::mousePressEvent(QMouseEvent* event)
{
    EventGuard::run([this] { reloadIfStale(); });
    QWidget::mousePressEvent(event);
}

void frmPurchaseOrder::refreshsuppliers(const QString& supplierKey)
{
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
    retitle();
}

void frmPurchaseOrder::cmdsent_Click()
{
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
    return m_receiving->receiveDate();
}

QCalendarWidget* frmPurchaseOrder::ddate() const
{
    return m_receiving->calendar();
}
