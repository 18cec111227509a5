/*
 * Builds the payments grid of a purchase order and handles what the user does in it. A payment row
 * comes from addPayment, called directly or when the transfer button of an account window is
 * dropped on the grid. Adding, editing and removing each end by marking the window changed and
 * running Retotal, so the amount owed follows the rows. Rows already stored refuse edits, and a
 * closed order takes neither new payments nor removals.
 */
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/RoutinesUser.h"
#include "core/ui/AccountWindows.h"
#include "core/ui/EventGuard.h"
#include "lists/DragSource.h"
#include "lists/ui/ListCode.h"
#include "menus/ui/menusCommands.h"
#include "menus/ui/menusContext.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/ui/PopupMenuView.h"
#include "stock/PurchaseOrderPayments.h"
#include "stock/PurchaseOrderRead.h"
#include "stock/ui/PurchaseOrderLines.h"
#include "stock/ui/frmPurchaseOrder.h"

#include <QKeyEvent>

namespace {

struct PoPaymentColumnDef
{
    const char* caption;
    const char* key;
    int width;
    int alignment;
    const char* format;
    int editorKind; // -1 not editable
};

// Table order decides the grid column of each entry, so it has to agree with the PoPay column
// constants through which the other methods address cells.
const PoPaymentColumnDef kPoPaymentColumns[] = {
    {"Date", "date", 2500, 2, "*Short Date*", GridEditSettings::Date},
    {"Paid By", "paid by", 3000, 2, "", -1},
    {"Payment", "payment", 900, 8, "*Currency*", GridEditSettings::Text},
    {"Account", "account", 2000, 2, "", GridEditSettings::DropDown},
};

} // namespace

namespace PoPay = Stock::PoPayments;

void frmPurchaseOrder::paymentsgrid_init(Grid& list)
{
    ListCode::listStyle(list, false, true);
    list.clear();
    GridLevel& level = list.allLevels();
    level.setColumnCount(PoPay::ColumnCount);
    // Room for the money picture.
    level.setColumnWidth(0, 600);
    // nextCol moves this counter on with each pass.
    int column = 0;
    for (const PoPaymentColumnDef& def : kPoPaymentColumns) {
        const int c = ListCode::nextCol(column);
        const QString key = QString::fromLatin1(def.key);
        ListCode::addKeyCol(level, c, QString::fromLatin1(def.caption), key, def.width,
                            def.alignment);
        GridColumn& col = level.column(c);
        col.setKey(key);
        // An empty format, as for Paid By and Account, leaves the column's style format alone.
        if (*def.format)
            col.style().format = QString::fromLatin1(def.format);
        // Paid By has -1 and so never opens an editor; the payer is fixed when the row is added.
        if (def.editorKind >= 0) {
            col.style().edit.kind = GridEditSettings::Kind(def.editorKind);
            col.style().edit.start = GridEditSettings::CurrentCell;
        } else {
            col.style().edit.start = GridEditSettings::Never;
        }
    }
    // The finance accounts a supplier is paid from.
    GridDropDownList& accounts = level.column(PoPay::Account).style().edit.list();
    // Emptied first, so that running the setup again does not list the accounts twice.
    accounts.clear();
    const auto rows = DBCalls::gConn().openRecordset(
        QStringLiteral("select k, name from accounts where acctype=4 order by [name]"));
    for (; !rows->eof(); rows->moveNext())
        accounts.addItem(rows->textOr(QStringLiteral("k"), {}), QIcon(),
                         rows->textOr(QStringLiteral("name"), {}));
    // Removed rows that were stored stay in the grid, only out of sight, because the next save
    // still needs them to cancel the payments.
    list.setFilterHidden(PoPay::kRemoved, true);
}

void frmPurchaseOrder::addPayment(const QString& payerKey)
{
    addPayment(payerKey, QString());
}

void frmPurchaseOrder::addPayment(const QString& payerKey, const QString& accountKey)
{
    // Only a sent, open order is paid; nothing else would be stored.
    if (!reloadIfStale() || !issent || isclosed)
        return;
    PoPay::add(payments(), payerKey, Stock::payername(payerKey), accountKey);
    // The row is added before the retotal, which reads the grid; -1 says that no amount is being
    // typed, so the amounts count as the grid holds them.
    change();
    Retotal(-1, Db::Currency());
}

void frmPurchaseOrder::delSelectedPayments()
{
    // When nothing was removed the window is not marked changed, so an empty selection causes no
    // question about saving.
    if (isclosed || !PoPay::removeSelected(payments()))
        return;
    change();
    Retotal(-1, Db::Currency());
}

// Stops editing by column, which covers unsaved rows too. Paid By is left out because
// paymentsgrid_init already set it to Never; that setup is also what would open the other three
// again.
void frmPurchaseOrder::lockClosedPayments()
{
    GridLevel& level = payments().allLevels();
    for (int column : {PoPay::Date, PoPay::Amount, PoPay::Account})
        level.column(column).style().edit.start = GridEditSettings::Never;
}

// To be run once per window: a second call would connect the handlers again, and a single edit
// would then be handled twice.
void frmPurchaseOrder::wirePayments()
{
    connect(m_tlstpayments, &GridView::editStarting, this, [this](int row, int, bool* cancel) {
        EventGuard::run([&] { tlstpayments_EditStarting(row, cancel); });
    });
    connect(&payments(), &Grid::cellEdited, this,
            EventGuard::guarded(this, &frmPurchaseOrder::tlstpayments_AfterEdit));
    connect(m_tlstpayments, &GridView::mouseDown, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x, double y) {
                EventGuard::run([&] { tlstpayments_MouseDown(buttons, x, y); });
            });
    m_tlstpayments->setAcceptsDrops(true);
    connect(m_tlstpayments, &GridView::dragOver, this,
            [this](const QMimeData*, Qt::DropAction* effect, Qt::MouseButtons,
                   Qt::KeyboardModifiers, double, double,
                   int) { EventGuard::run([&] { tlstpayments_DragOver(effect); }); });
    connect(m_tlstpayments, &GridView::dropped, this,
            [this] { EventGuard::run([&] { tlstpayments_DragDrop(); }); });
    // From here on Qt passes the view's events to this window's eventFilter before the view gets
    // them.
    m_tlstpayments->installEventFilter(this);
    menus::setupPaymentMenu(m_paymentMenu, m_tlstpayments);
}

// Refuses the edit for a stored row whatever the column; a row not yet saved stays editable. The
// range test comes before isStored, which is asked only about rows that exist.
void frmPurchaseOrder::tlstpayments_EditStarting(int row, bool* cancel)
{
    const Grid& list = payments();
    if (row < 0 || row >= list.rowCount() || !PoPay::isStored(list, row))
        return;
    *cancel = true;
    Dialogs::ask({.title = tr("Cannot edit"),
                  .text = tr("You cannot edit saved Payments"),
                  .icon = Dialogs::Icon::Critical,
                  .buttons = Dialogs::Ok});
}

void frmPurchaseOrder::tlstpayments_AfterEdit(int row, int column)
{
    Grid& list = payments();
    if (row < 0 || row >= list.rowCount())
        return;
    // amountTyped has to run before Retotal, so that the total is taken from the amount as it
    // leaves it. Edits in other columns need no such step.
    if (column == PoPay::Amount)
        PoPay::amountTyped(list, row);
    change();
    Retotal(-1, Db::Currency());
}

void frmPurchaseOrder::tlstpayments_MouseDown(Qt::MouseButtons buttons, double x, double y)
{
    // The comparison is exact: the right button pressed together with another one opens no menu.
    if (buttons != Qt::RightButton || isclosed || !issent)
        return;
    // The view reports the position in twips, while the menu is placed in pixels.
    const QPoint at(Twips::toPixels(x), Twips::toPixels(y));
    if (const int chosen = PopupMenuView::show(m_paymentMenu, m_tlstpayments, at); chosen > 0)
        menus::doPaymentMenu(chosen, m_paymentMenu, &payments(), this);
}

// Gives the account window a drag started from, or null when the source is no widget, has another
// name or sits in another kind of window. DragOver and DragDrop both rely on it, so they accept
// the same sources.
AccountWindow* frmPurchaseOrder::transferDragSource() const
{
    const auto* source = qobject_cast<const QWidget*>(DragSource::current());
    // The button is recognised by its object name alone; renaming it in the account window would
    // end these drops without an error.
    if (!source || source->objectName() != QLatin1String("cmdtransfer"))
        return nullptr;
    return qobject_cast<AccountWindow*>(source->window());
}

// Judges only the source, not the state of the order: a closed order still shows the copy cursor,
// and the refusal comes with the drop.
void frmPurchaseOrder::tlstpayments_DragOver(Qt::DropAction* effect)
{
    *effect = transferDragSource() ? Qt::CopyAction : Qt::IgnoreAction;
}

void frmPurchaseOrder::tlstpayments_DragDrop()
{
    if (!DragSource::current())
        return;
    if (isclosed) {
        Dialogs::ask({.title = tr("Purchase Order Closed"),
                      .text = tr("This Purchase Order is closed, no more payments are possible"),
                      .icon = Dialogs::Icon::Critical,
                      .buttons = Dialogs::Ok});
        return;
    }
    // On an unsent order the drop ends silently, because addPayment returns early.
    if (AccountWindow* account = transferDragSource())
        addPayment(Routines::gUser(), account->selectedAccountKey());
}

GridView* frmPurchaseOrder::tlstpayments() const
{
    return m_tlstpayments;
}
