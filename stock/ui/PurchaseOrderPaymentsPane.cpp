/*
 * Sets up the payments grid of an order window and turns its edits, right clicks, Delete key and
 * drops into signals or menu commands. The window does the adding, deleting and totalling; this
 * pane only decides what may start. The sent and closed flags given to setState are read later by
 * the mouse and drop handlers. Handlers run through EventGuard, apart from the drag-over answer,
 * which only sets the drop effect.
 */
#include "stock/ui/PurchaseOrderPaymentsPane.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/AccountWindows.h"
#include "core/ui/EventGuard.h"
#include "core/ui/TypedCellEditors.h"
#include "lists/DragSource.h"
#include "lists/ui/DeleteKey.h"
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

#include <QKeyEvent>
#include <QMimeData>

namespace PoPay = Stock::PoPayments;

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

// The columns are made in this order, which must match the PoPay column numbers: setUp fills the
// account list and setState locks cells by those numbers, not by key.
const PoPaymentColumnDef kPoPaymentColumns[] = {
    {"Date", "date", 2500, 2, "*Short Date*", GridEditSettings::Date},
    {"Paid By", "paid by", 3000, 2, "", -1},
    {"Payment", "payment", 900, 8, "*Currency*", GridEditSettings::Text},
    {"Account", "account", 2000, 2, "", GridEditSettings::DropDown},
};

} // namespace

PoPaymentsPane::PoPaymentsPane(QWidget* window, GridView* view)
    : QObject(window), m_window(window), m_view(view)
{
    setUp();
    TypedCells::watchEditors(*m_view, {PoPay::amountCells()});
    connect(m_view, &GridView::editStarting, this, [this](int row, int, bool* cancel) {
        EventGuard::run([&] { editStarting(row, cancel); });
    });
    connect(&grid(), &Grid::cellEdited, this,
            EventGuard::guarded(this, &PoPaymentsPane::afterEdit));
    connect(m_view, &GridView::mouseDown, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x, double y) {
                EventGuard::run([&] { mouseDown(buttons, x, y); });
            });
    m_view->setAcceptsDrops(true);
    // Only the kind of source is judged here, not whether the order is closed; dragDrop answers
    // for that.
    connect(m_view, &GridView::dragOver, this,
            [this](const QMimeData*, Qt::DropAction* effect, Qt::MouseButtons,
                   Qt::KeyboardModifiers, double, double, GridView::DragPhase) {
                *effect = transferDragSource() ? Qt::CopyAction : Qt::IgnoreAction;
            });
    connect(m_view, &GridView::dropped, this, [this] { EventGuard::run([&] { dragDrop(); }); });
    m_view->installEventFilter(this);
    menus::setupPaymentMenu(m_menu, m_view);
}

Grid& PoPaymentsPane::grid() const
{
    return m_view->grid();
}

void PoPaymentsPane::setUp()
{
    Grid& list = grid();
    ListCode::listStyle(list, false, true);
    list.clear();
    GridLevel& level = list.allLevels();
    level.setColumnCount(PoPay::ColumnCount);
    // Room for the money picture.
    level.setColumnWidth(0, 600);
    int column = 0;
    for (const PoPaymentColumnDef& def : kPoPaymentColumns) {
        const int c = ListCode::nextCol(column);
        const QString key = QString::fromLatin1(def.key);
        ListCode::addKeyCol(level, c, QString::fromLatin1(def.caption), key, def.width,
                            def.alignment);
        GridColumn& col = level.column(c);
        col.setKey(key);
        // An empty format leaves the column's style as it is.
        if (*def.format)
            col.style().format = QString::fromLatin1(def.format);
        // Zero and up is an editor kind; -1 gives a column that never starts an edit, as with
        // "Paid By".
        if (def.editorKind >= 0) {
            col.style().edit.kind = GridEditSettings::Kind(def.editorKind);
            col.style().edit.start = GridEditSettings::CurrentCell;
        } else {
            col.style().edit.start = GridEditSettings::Never;
        }
    }
    // The finance accounts a supplier is paid from.
    GridDropDownList& accounts = level.column(PoPay::Account).style().edit.list();
    accounts.clear();
    const auto rows = DBCalls::gConn().openRecordset(
        QStringLiteral("select k, name from accounts where acctype=4 order by [name]"));
    for (; !rows->eof(); rows->moveNext())
        accounts.addItem(rows->textOr(QStringLiteral("k"), {}), QIcon(),
                         rows->textOr(QStringLiteral("name"), {}));
    // Rows marked as removed stay in the grid and are only filtered out of view, so code that
    // walks the rows still meets them.
    list.setFilterHidden(PoPay::kRemoved, true);
}

// Closing works one way: it stops editing in the three editable columns, and a later call with
// closed false does not open them again.
void PoPaymentsPane::setState(bool sent, bool closed)
{
    m_sent = sent;
    m_closed = closed;
    if (!closed)
        return;
    GridLevel& level = grid().allLevels();
    for (int column : {PoPay::Date, PoPay::Amount, PoPay::Account})
        level.column(column).style().edit.start = GridEditSettings::Never;
}

bool PoPaymentsPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        EventGuard::run([&] { emit deletePressed(); });
        // The key is consumed, so the grid view does not handle Delete as well; what gets deleted
        // is up to the receiver of the signal.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void PoPaymentsPane::editStarting(int row, bool* cancel)
{
    const Grid& list = grid();
    // Only a stored payment is refused. A row that has not been saved yet goes on into its editor.
    if (row < 0 || row >= list.rowCount() || !PoPay::isStored(list, row))
        return;
    *cancel = true;
    Dialogs::ask({.title = tr("Cannot edit"),
                  .text = tr("You cannot edit saved Payments"),
                  .icon = Dialogs::Icon::Critical,
                  .buttons = Dialogs::Ok});
}

void PoPaymentsPane::afterEdit(int row, int column)
{
    Grid& list = grid();
    if (row < 0 || row >= list.rowCount())
        return;
    // The typed amount is worked into the row before edited goes out, because the window totals on
    // that signal and would otherwise read the row too early.
    if (column == PoPay::Amount)
        PoPay::amountTyped(list, row);
    emit edited();
}

void PoPaymentsPane::mouseDown(Qt::MouseButtons buttons, double x, double y)
{
    // The menu needs an order that is sent and not closed; in any other state the right button
    // does nothing.
    if (buttons != Qt::RightButton || m_closed || !m_sent)
        return;
    // The grid reports the mouse in twips, while the menu is placed in pixels.
    const QPoint at(Twips::toPixels(x), Twips::toPixels(y));
    // Zero or less means that nothing was chosen.
    if (const int chosen = PopupMenuView::show(m_menu, m_view, at); chosen > 0)
        menus::doPaymentMenu(chosen, m_menu, &grid(), m_window);
}

// Null unless the drag started on a widget named "cmdtransfer" whose window is an account window.
// Both dragOver and dragDrop ask this, so the cursor and the drop agree on what counts as a
// transfer.
AccountWindow* PoPaymentsPane::transferDragSource() const
{
    const auto* source = qobject_cast<const QWidget*>(DragSource::current());
    if (!source || source->objectName() != QLatin1String("cmdtransfer"))
        return nullptr;
    return qobject_cast<AccountWindow*>(source->window());
}

void PoPaymentsPane::dragDrop()
{
    // A drop with no drag source recorded in this program is ignored without a message.
    if (!DragSource::current())
        return;
    // dragOver still offers the copy on a closed order, so the user can let go of the button here
    // and is told why no payment starts.
    if (m_closed) {
        Dialogs::ask({.title = tr("Purchase Order Closed"),
                      .text = tr("This Purchase Order is closed, no more payments are possible"),
                      .icon = Dialogs::Icon::Critical,
                      .buttons = Dialogs::Ok});
        return;
    }
    if (AccountWindow* account = transferDragSource())
        emit transferDropped(account->selectedAccountKey());
}
