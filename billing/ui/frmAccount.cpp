/*
 * Shows the ledger rows of the account chosen in a combo box, keeps its balance and starts
 * transfers by click or by drag. Changes of account and of start date both end in repopulate,
 * which takes the opening balance from sumbefore, fills the grid and then settles the closing
 * balance. selectedAccountKey decides whether an account is chosen at all; its empty key turns the
 * queries to the rows of no account. Mouse events on the button arrive through eventFilter, and a
 * drag leaves the button in DragSource, where the window dropped on finds it and asks its window
 * for the account.
 */
#include "billing/ui/frmAccount.h"

#include "billing/ui/LedgerList.h"
#include "billing/ui/dlgAccountCreate.h"
#include "billing/ui/dlgtransfer.h"
#include "core/DBCalls.h"
#include "core/ReportParams.h"
#include "core/ui/BusyPointer.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "lists/IconTheme.h"
#include "lists/ui/ColumnFit.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/cDrag.h"
#include "lists/ui/mLocaleControls.h"
#include "menus/ui/menusBar.h"
#include "menus/ui/menusDispatch.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/base/Twips.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/ui/PopupMenuView.h"

#include <QComboBox>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <utility>

namespace {

// The name order also decides which account a new window opens on, since Form_Load chooses the
// first item.
const QString kAccountsSql =
    QStringLiteral("Select k,name from [Accounts] where deleted is null order by name");
// The rows of no account: never assigned, or posted to a system role no account claims.
const QString kUnassigned = QStringLiteral("(account is null or account = '')");

// One function shared by all account windows. While it is empty, showTransfer runs the dialog
// itself.
frmAccount::TransferShower& transferShower()
{
    static frmAccount::TransferShower shower;
    return shower;
}

frmAccount::DragRunner& dragRunner()
{
    static frmAccount::DragRunner runner;
    return runner;
}

// Brings mouse positions and the button's size into the same unit, so the hit test in
// cmdtransfer_MouseUp can compare them.
float twips(double pixels)
{
    return float(pixels * Twips::twipsPerPixel());
}

} // namespace

frmAccount::frmAccount(QWidget* parent)
    : MainListFrame(AccountKind, lcAccounts(),
                    {.listName = QStringLiteral("tlstAccount"),
                     .size = {480, 420},
                     .panels = {QStringLiteral("sbPanel1")},
                     .savedLayout = false},
                    parent),
      m_cmbaccount(new QComboBox(ctb())), m_dtpStart(new DateBox(ctb())),
      m_cmdtransfer(new QToolButton(ctb()))
{
    WindowKinds::mark(this, AccountKind);
    setWindowTitle(QStringLiteral("Account"));
    m_cmbaccount->setObjectName(QStringLiteral("cmbaccount"));
    m_cmbaccount->setEditable(true);
    // Enter in an editable combo would otherwise add the typed text as an item with no account key
    // behind it. New items come in through newAccount, which has the key.
    m_cmbaccount->setInsertPolicy(QComboBox::NoInsert);
    m_cmbaccount->setMinimumWidth(160);
    // A day that does not exist stays as typed, shown wrong, and the list keeps the last day.
    m_dtpStart->setObjectName(QStringLiteral("dtpStart"));
    mLocale::applyDateLocale(m_dtpStart);
    m_cmdtransfer->setObjectName(QStringLiteral("cmdtransfer"));
    m_cmdtransfer->setText(QStringLiteral("Transfer"));
    m_cmdtransfer->setIcon(IconTheme::icon(QStringLiteral("money")));
    m_cmdtransfer->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    m_cmdtransfer->installEventFilter(this);
    m_cmbaccount->installEventFilter(this);
    // Runs before the connections below, so filling the combo and setting the first date call none
    // of these handlers.
    Form_Load();
    connect(m_cmbaccount, &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &frmAccount::cmbaccount_Change));
    // Typing changes the text without moving the index, so both signals are needed. One pick can
    // raise both, and the change detector in cmbaccount_Change keeps the list from loading twice.
    connect(m_cmbaccount, &QComboBox::editTextChanged, this,
            EventGuard::guarded(this, &frmAccount::cmbaccount_Change));
    connect(m_dtpStart, &DateBox::dateChanged, this,
            EventGuard::guarded(this, &frmAccount::dtpStart_Change));
    connect(&m_comboHelp, &cComboHelp::enteredUnlisted, this,
            EventGuard::guarded(this, &frmAccount::cmbaccount_LostFocus));
}

void frmAccount::Form_Load()
{
    m_comboHelp.setCombo(m_cmbaccount);
    m_cmdtransfer->setEnabled(false);
    m_accounts.setRecordsource(kAccountsSql);
    DataLinks::fillcombodata(m_cmbaccount, m_accounts, QStringLiteral("k"), QStringLiteral("name"),
                             false);
    EventGuard::run(lcAccounts(), [this] { buildbars(); });
    {
        // The list starts at the first of the current month: opened on 17 March, it starts on 1
        // March.
        const QDate today = Clock::today();
        m_dtpStart->setDate(QDate(today.year(), today.month(), 1));
    }
    m_loading = false;
    if (m_cmbaccount->count() > 0) {
        {
            // The choice is made silently because selectionChanged is called directly below, once.
            const QSignalBlocker quiet(m_cmbaccount);
            m_cmbaccount->setCurrentIndex(0);
        }
        selectionChanged();
        m_cmdtransfer->setEnabled(true);
    } else {
        // Without accounts the combo stays blank and the Transfer button stays disabled.
        const QSignalBlocker quiet(m_cmbaccount);
        m_cmbaccount->setCurrentIndex(-1);
    }
}

// The combo, date box and button already exist as children of the toolbar; the order of the
// addWidget calls is their order on it.
void frmAccount::buildbars()
{
    menus::buildMenuBar(menus::AccountsBar, menubar(), this);
    showMenuBar();
    ctbmenu()->setMinimumWidth(310);
    ctb()->setMinimumWidth(310);
    ctb()->addWidget(m_cmbaccount);
    ctb()
        ->addWidget(new QLabel(QStringLiteral("Start Date:"), ctb()))
        ->setObjectName(QStringLiteral("lblstart"));
    ctb()->addWidget(m_dtpStart);
    ctb()->addWidget(m_cmdtransfer);
}

QString frmAccount::accTypeStr(qint32 type)
{
    // The position in this table is the account type's number, so entries must keep their places:
    // 1 gives "Asset", 5 gives "Revenue", and 8 or -1 gives an empty string.
    static const char* const names[] = {"Accounting", "Asset",   "Liability",          "Expense",
                                        "Finance",    "Revenue", "Cost of Goods Sold", "Taxes"};
    if (type < 0 || type >= qint32(std::size(names)))
        return {};
    return QString::fromLatin1(names[type]);
}

// The index alone is not enough, because an editable combo keeps it while the user types. With
// "Cash" chosen and the text edited to "Cash 2", the index still points at "Cash", but the texts
// differ and the key is empty.
QString frmAccount::selectedAccountKey() const
{
    const QString text = m_cmbaccount->currentText();
    const int index = m_cmbaccount->currentIndex();
    if (index >= 0 && m_cmbaccount->itemText(index) == text)
        return ComboItems::key(m_cmbaccount, index);
    return {};
}

QDate frmAccount::startDate() const
{
    return m_dtpStart->date();
}

void frmAccount::setStartDate(const QDate& day)
{
    m_dtpStart->setDate(day);
}

// --- Choosing an account ------------------------------------------------------------------

void frmAccount::cmbaccount_Change()
{
    if (m_loading)
        return;
    // Typed text that names no account chooses none, so the change detector sees the change.
    const QString text = m_cmbaccount->currentText();
    // The match is exact and respects case, so "cash" does not choose "Cash"; with no match the
    // result is -1.
    const int match = m_cmbaccount->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (match != m_cmbaccount->currentIndex()) {
        // Setting the index rewrites the edit text and moves the cursor, so both are put back
        // afterwards or typing would be disturbed. Signals are blocked because these calls would
        // otherwise enter this handler again.
        const QSignalBlocker quiet(m_cmbaccount);
        QLineEdit* edit = m_cmbaccount->lineEdit();
        const int cursor = edit ? edit->cursorPosition() : 0;
        m_cmbaccount->setCurrentIndex(match);
        m_cmbaccount->setEditText(text);
        if (edit)
            edit->setCursorPosition(cursor);
    }
    if (m_comboHelp.changed())
        selectionChanged();
}

// The account type is read first because retitle shows it. With no account chosen the old type
// stays in m_acctype, but retitle does not use it then.
void frmAccount::selectionChanged()
{
    const QString key = selectedAccountKey();
    if (!key.isEmpty()) {
        const auto rs = DBCalls::gConn().openRecordset(
            QStringLiteral("select * from accounts where k=?"), {key});
        if (!rs->eof())
            m_acctype = qint32(rs->longValue(QStringLiteral("acctype")));
    }
    repopulate();
    grid().refresh();
    retitle();
}

// Gives for example "Cash (Asset)" for a chosen account and "Cas (New Account)" for text that
// names none.
void frmAccount::retitle()
{
    const QString text = m_cmbaccount->currentText();
    if (!selectedAccountKey().isEmpty())
        setWindowTitle(text + QStringLiteral(" (") + accTypeStr(m_acctype) + QLatin1Char(')'));
    else
        setWindowTitle(text + QStringLiteral(" (New Account)"));
}

void frmAccount::dtpStart_Change()
{
    if (m_loading)
        return;
    repopulate();
    grid().refresh();
    retitle();
}

// --- The list -----------------------------------------------------------------------------

Db::Currency frmAccount::sumbefore(const QDate& day) const
{
    // The day itself is excluded here and included by the query in repopulate, so a row is either
    // in the opening balance or in the list, not in both.
    const QString key = selectedAccountKey();
    const QString which = key.isEmpty() ? kUnassigned : QStringLiteral("account=?");
    QVariantList params;
    if (!key.isEmpty())
        params << key;
    // The day follows the key because the parameters are matched to the question marks by
    // position.
    params << day;
    const auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("select sum(amt) as total from ledger where deleted is null and ") + which +
            QStringLiteral(" and stamp < ?"),
        params);
    // A sum over no rows still returns one row, holding null, so testing for the end of the
    // recordset would not be enough.
    if (rs->eof() || rs->isNull(QStringLiteral("total")))
        return {};
    return rs->currencyValue(QStringLiteral("total"));
}

void frmAccount::repopulate()
{
    BusyPointer busy;
    GridRedrawOff redrawOff(grid());
    const QDate start = startDate();
    const QString key = selectedAccountKey();
    // At this point m_balance is the opening balance, which the fill below needs; the closing
    // balance replaces it only afterwards.
    m_balance = sumbefore(start);
    // The rows of no account are listed and summed under the one condition, from the start
    // date as an account's are, so the list and both balances agree.
    QVariantList params;
    QString which = kUnassigned;
    if (!key.isEmpty()) {
        which = QStringLiteral("account=?");
        params << key;
        // Form_Load leaves the button disabled when there are no accounts; this enables it once
        // one has been created and chosen.
        m_cmdtransfer->setEnabled(true);
    }
    params << start;
    const auto rows = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from ledger where deleted is null and ") + which +
            QStringLiteral(" and stamp >= ? order by stamp,id"),
        params);
    if (!rows->eof()) {
        Financials::ledgerlist_fill(grid(), *rows, start, m_balance);
        // The far date makes sumbefore take in the listed rows too. With an opening balance of 100
        // and rows of 50 and -30, m_balance becomes 120.
        m_balance = sumbefore(QDate(4000, 1, 1));
    } else {
        // With no rows from the start date on, the opening balance is already the closing one, so
        // m_balance stays as it is.
        QString sortKeys = QStringLiteral("stamp,id");
        Financials::ledgerlist_init(grid(), start, m_balance, sortKeys);
    }
    // Each fill makes the columns anew: they fit what it listed.
    ListCode::fitcolumns(*list(), defaults(), {1, 2, 3, 4, 5}, 0,
                         m_fitWindow ? ListCode::FitRoom::WindowGrows
                                     : ListCode::FitRoom::WithinList);
    // Reads the flag and clears it in one step, so only the first fill resizes the window and
    // later ones leave the user's size alone. The column fit above needs the old value, so the
    // flag must not be cleared earlier.
    if (std::exchange(m_fitWindow, false))
        ListCode::fitwindow(*this, *list());
    panel(1)->setText(
        QStringLiteral("Balance: ") +
        Db::jetFormat(QVariant::fromValue(m_balance), QStringLiteral("Currency")).toString());
}

void frmAccount::inited()
{
    repopulate();
}

void frmAccount::reload_for(const QString& accountKey)
{
    // An empty key matches a window with no account chosen, so that window reloads when rows of no
    // account change.
    if (accountKey == selectedAccountKey())
        repopulate();
}

QString frmAccount::makesqlparam(const QString& name, const QString& field) const
{
    // The first part that fits the name wins: the account, then a date part built from the start
    // date, and otherwise no restriction.
    if (name == QLatin1String("Account"))
        return ReportParams::equals(field, selectedAccountKey());
    if (const QString part = ReportParams::datePart(name, field, startDate()); !part.isEmpty())
        return part;
    return ReportParams::all();
}

// --- New accounts -------------------------------------------------------------------------

void frmAccount::cmbaccount_LostFocus()
{
    // Reached when the combo loses focus and when an unlisted name is entered. Blank text and
    // names already in the list ask nothing.
    const QString text = m_cmbaccount->currentText();
    if (m_asking || text.trimmed().isEmpty() ||
        m_cmbaccount->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    // Set before the dialog opens, because a dialog taking the focus can raise another focus-out
    // on the combo, which would ask a second time.
    m_asking = true;
    dlgAccountCreate::specify(this, text);
    m_asking = false;
}

void frmAccount::newAccount(bool ok, const QString& name, qint32 acctype)
{
    if (!ok) {
        m_cmbaccount->setFocus();
        // Selects up to 200 characters from the start, so that typing replaces the refused name.
        if (QLineEdit* edit = m_cmbaccount->lineEdit())
            edit->setSelection(0, 200);
        return;
    }
    const QString key = DBCalls::insertkeyed(
        QStringLiteral("insert into accounts (db, name, display, acctype) values (?,?,?,?)"),
        {DBCalls::gDB(), name, true, acctype}, QStringLiteral("accounts"), true);
    {
        // Adding and selecting the item would otherwise run cmbaccount_Change in between; the
        // reload is done once below, when the key and the type are both in place.
        const QSignalBlocker quiet(m_cmbaccount);
        ComboItems::addItem(m_cmbaccount, name, key);
        ComboItems::selectKey(m_cmbaccount, key);
    }
    m_acctype = acctype;
    if (m_comboHelp.changed())
        selectionChanged();
}

// --- The "Transfer" button ----------------------------------------------------------------

void frmAccount::setTransferShower(TransferShower shower)
{
    // Applies to all account windows; an empty function brings back the modal dialog.
    transferShower() = std::move(shower);
}

void frmAccount::setDragRunner(DragRunner runner)
{
    dragRunner() = std::move(runner);
}

void frmAccount::showTransfer(const std::function<void(dlgtransfer&)>& preset)
{
    // The dialog lives only until this method returns, so a shower must not keep the reference.
    // The preset runs first, so the dialog appears already filled in.
    dlgtransfer dialog(this);
    preset(dialog);
    if (transferShower())
        transferShower()(dialog);
    else
        dialog.exec();
}

void frmAccount::cmdtransfer_MouseDown(Qt::MouseButtons buttons, float x, float y)
{
    if (buttons & Qt::LeftButton)
        m_press.press(x, y);
}

void frmAccount::cmdtransfer_MouseUp(Qt::MouseButton button, float x, float y)
{
    // Has to be read before release ends the press.
    const bool valid = m_press.pressed() && m_press.instart(button);
    m_press.release();
    const float width = twips(m_cmdtransfer->width());
    const float height = twips(m_cmdtransfer->height());
    // Letting go outside the button cancels the click. The far edges are outside: at 15 twips to a
    // pixel, a button 80 pixels wide accepts x from 0 up to but not including 1200.
    if (!valid || x < 0 || y < 0 || x >= width || y >= height || !m_cmdtransfer->isEnabled())
        return;
    const QString key = selectedAccountKey();
    // A plain click proposes a payment out of this account. The key can be captured by reference
    // because the preset has run by the time showTransfer returns.
    showTransfer([&key](dlgtransfer& dialog) {
        dialog.setSourceAccount(key);
        dialog.setDestinationExternal();
    });
}

void frmAccount::cmdtransfer_MouseMove(Qt::MouseButtons buttons, float x, float y)
{
    if (!m_press.passed(buttons, x, y) || !m_cmdtransfer->isEnabled())
        return;
    // The press ends before the drag starts, so that the release ending the drag is not taken for
    // a click and does not open a second dialog.
    m_press.consume();
    m_press.release();
    // Drop targets read the button as the source, so it is set before the drag loop blocks.
    DragSource::set(m_cmdtransfer);
    EventGuard::runLogged(lcAccounts(), QStringLiteral("dragging the Transfer button"), [this] {
        if (dragRunner()) {
            dragRunner()(*this);
            return;
        }
        // Neither object is deleted here: the drag takes over the data, and Qt disposes of the
        // drag once it has finished.
        auto* drag = new QDrag(m_cmdtransfer);
        auto* data = new QMimeData;
        data->setText(QStringLiteral("account"));
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    });
    // A source left behind would make tlstAccount_OLEDragDrop take a later drop of something else
    // for this button's.
    DragSource::clear();
}

void frmAccount::tlstAccount_OLEDragDrop()
{
    QObject* source = DragSource::current();
    if (!source || source->objectName() != QLatin1String("cmdtransfer"))
        return;
    // The source may be another window or this one. It is asked through the AccountWindow
    // interface, so any window that implements it can be dragged from.
    auto* from = qobject_cast<AccountWindow*>(qobject_cast<QWidget*>(source)->window());
    if (!from)
        return;
    const QString sourceKey = from->selectedAccountKey();
    const QString mine = selectedAccountKey();
    showTransfer([&](dlgtransfer& dialog) {
        // An account cannot be proposed as its own source. Dragging from "Cash" onto "Bank"
        // presets Cash to Bank; dropping "Cash" on "Cash" presets a payment from outside into
        // Cash.
        if (sourceKey == mine)
            dialog.setSourceExternal();
        else
            dialog.setSourceAccount(sourceKey);
        dialog.setDestinationAccount(mine);
    });
}

bool frmAccount::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_cmdtransfer) {
        const auto* mouse = dynamic_cast<QMouseEvent*>(event);
        if (mouse) {
            const float x = twips(mouse->position().x());
            const float y = twips(mouse->position().y());
            EventGuard::run(lcAccounts(), [&] {
                // A press and a move pass the buttons held down, while a release passes the one
                // button that changed, since Qt no longer counts it among those held.
                if (event->type() == QEvent::MouseButtonPress)
                    cmdtransfer_MouseDown(mouse->buttons(), x, y);
                else if (event->type() == QEvent::MouseMove)
                    cmdtransfer_MouseMove(mouse->buttons(), x, y);
                else if (event->type() == QEvent::MouseButtonRelease)
                    cmdtransfer_MouseUp(mouse->button(), x, y);
            });
        }
    } else if (watched == m_cmbaccount && event->type() == QEvent::FocusOut) {
        EventGuard::run(lcAccounts(), [this] { cmbaccount_LostFocus(); });
    }
    // The events go on to the base class, so watching the button and the combo does not in itself
    // swallow their events.
    return MainListFrame::eventFilter(watched, event);
}

// --- Menus and closing --------------------------------------------------------------------

void frmAccount::menuClicked(int index)
{
    // The call needs both keys as arguments; nothing here reads them afterwards.
    QString parentKey;
    QString key;
    menus::menuClick(menubar(), index, parentKey, key, this, &grid(), {}, {});
}

void frmAccount::menuOpening(int index)
{
    menus::menuInitPopup(menubar(), index, this, &grid());
}

// The dropped data and position are ignored, because the drop is recognised by the button held in
// DragSource.
void frmAccount::listDropped(const QMimeData*, Qt::DropAction, Qt::MouseButtons,
                             Qt::KeyboardModifiers, double, double)
{
    // A drop that goes wrong changes nothing and is no error of the user's.
    EventGuard::runLogged(lcAccounts(), QStringLiteral("a drop on an account list"),
                          [this] { tlstAccount_OLEDragDrop(); });
}

void frmAccount::closed()
{
    Routines::endifnowindows();
}
