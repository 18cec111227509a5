/*
 * Lists one member's orders and payments in a grid and turns mouse events on that grid into drags,
 * a context menu and the payment window. The grid's level is initialised first and then filled
 * from a query, one row for each record that is not a repeat. The member's key is not stored: the
 * callback is asked for it at each fill, update and double click, so the list follows whatever
 * member the window holds then. A broadcast of changed members runs both steps again, but only
 * when this member is among them.
 */
#include "members/ui/OrdersTab.h"

#include "core/DBCalls.h"
#include "core/OrderRows.h"
#include "core/ui/BusyPointer.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RoutinesOpeners.h"
#include "lists/ui/ColumnFit.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/cDrag.h"
#include "members/OrderListRepeats.h"
#include "members/ui/StudentUpdater.h"
#include "menus/ui/menusRecord.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/ui/PopupMenuView.h"

#include <QDrag>
#include <QEvent>
#include <QScopeGuard>

// The list is also the QObject parent, so this object is deleted along with it.
OrdersTab::OrdersTab(GridView* list, cDrag* drag, std::function<QString()> memberKey)
    : QObject(list), tlstOrders(list), orderdrag(drag), m_memberKey(std::move(memberKey))
{
    setObjectName(QStringLiteral("ordersTab"));
    // Over the viewport, so that a double click away from the rows counts too.
    tlstOrders->viewport()->installEventFilter(this);
    connect(tlstOrders, &GridView::mouseDown, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y) {
                EventGuard::run([&] { tlstOrders_MouseDown(buttons, modifiers, x, y); });
            });
    connect(tlstOrders, &GridView::mouseUp, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y) {
                orderdrag->MouseUp(buttons, modifiers, float(x), float(y));
            });
    connect(tlstOrders, &GridView::mouseMove, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y) {
                // Set inside the guard but read after it, so a startdrag that throws leaves it
                // false and no drag begins.
                bool dragging = false;
                EventGuard::run([&] {
                    dragging = orderdrag->startdrag(buttons, modifiers, float(x), float(y));
                });
                if (dragging)
                    orderdrag->OLEDrag();
            });
    connect(tlstOrders, &GridView::dragStarting, this,
            [this](QDrag* dragged, Qt::DropActions* allowed) {
                EventGuard::run([&] {
                    orderdrag->OLEStartDrag(dragged, allowed);
                    orderdrag->OLEGiveFeedback(dragged);
                });
            });
    connect(tlstOrders, &GridView::dragCompleted, orderdrag, &cDrag::OLECompleteDrag);
}

void OrdersTab::setup()
{
    Grid& grid = tlstOrders->grid();
    OrderRows::orderlist_init(grid, grid.topLevel(), true, nullptr);
    ListCode::fitshowncolumns(*tlstOrders);
}

void OrdersTab::fillorders()
{
    Grid& grid = tlstOrders->grid();
    BusyPointer busy;
    // Dates and descriptions whole, once the list is drawn again.
    const auto fit = qScopeGuard([this] { ListCode::fitshowncolumns(*tlstOrders); });
    // Declared after fit and therefore destroyed before it, on the early return as well: the
    // columns are fitted only after this object has gone.
    GridRedrawOff redrawOff(grid);
    const QString member = m_memberKey();
    // A new member has nothing to list, and without the writer there is no way to list it.
    if (member.isEmpty() || !OrderRows::installed()) {
        grid.clear();
        return;
    }
    // Opened before the grid is cleared, so the old rows are still there if the query throws. The
    // order by k and infotype matters to the loop, which compares a record only with the last one
    // listed.
    const auto records = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from MonthOrdersAndPayments where [studentk]=? "
                       "order by k, infotype"),
        {member});
    grid.clear();
    GridLevel& level = grid.topLevel();
    // Rows stay in the order they are added while the writer fills them by row number.
    level.setSorting(GridLevel::SortingOff);
    const QString item = QStringLiteral("orderitemk");
    const QString kind = QStringLiteral("infotype");
    OrderListRepeats::Previous previous;
    while (!records->eof()) {
        const QVariant rowItem = records->value(item);
        const QVariant rowKind = records->value(kind);
        // A skipped record leaves previous alone, so a run of repeats is compared with the one
        // that got the row.
        if (OrderListRepeats::repeats(previous, rowItem, rowKind)) {
            records->moveNext();
            continue;
        }
        previous = OrderListRepeats::listed(rowItem, rowKind);
        const int row = grid.addRow(QString());
        // Noted before the writer runs, to tell whether it advanced: if the bookmark is 5 before
        // and still 5 after, the loop moves on itself; if it is 6, a second move would skip a
        // record.
        const qint64 at = records->bookmark();
        OrderRows::orderlist_addrow(grid, level, row, level.itemOfRow(row), true, *records,
                                    QStringLiteral("OrderItemk"));
        // The writer moves on; one that does not must not hold the list in this loop.
        if (!records->eof() && records->bookmark() == at)
            records->moveNext();
    }
    // Latest sortdate first, and the higher k first within one date. Both keys are set before
    // sorting is switched on.
    level.setSortKey(0, QStringLiteral("sortdate"));
    level.setSortOrder(0, GridLevel::Descending);
    level.setSortKey(1, QStringLiteral("k"));
    level.setSortOrder(1, GridLevel::Descending);
    level.setSorting(GridLevel::SortingOn);
}

// Does nothing for a new member or a page not yet filled.
void OrdersTab::updateMembers(bool pageFilled)
{
    const QString member = m_memberKey();
    if (member.isEmpty() || !pageFilled)
        return;
    // The quotes make the search match whole keys: 12 is looked for as '12', which is not found
    // inside '112'.
    const QString quoted = QLatin1Char('\'') + member + QLatin1Char('\'');
    if (!Members::studentUpdater().keylist().contains(quoted, Qt::CaseInsensitive))
        return;
    setup();
    fillorders();
}

// The event is passed on after the double click is handled, so the viewport still receives it.
bool OrdersTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick)
        EventGuard::run([&] { tlstOrders_DblClick(); });
    return QObject::eventFilter(watched, event);
}

void OrdersTab::tlstOrders_DblClick()
{
    Routines::openpayment(m_memberKey(), &tlstOrders->grid(), -1, nullptr, QString());
}

void OrdersTab::tlstOrders_MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                     double x, double y)
{
    orderdrag->MouseDown(buttons, modifiers, float(x), float(y));
    // An exact comparison: a right press with another button held opens no menu. The drag object
    // has seen the press by then, whichever button it was.
    if (buttons != Qt::RightButton)
        return;
    // Set up at each showing, so that the command follows the payment window's arrival.
    menus::setupTransMenu(m_menu, tlstOrders->window());
    // The mouse position arrives in twips and the menu is placed in pixels. An index of 0 runs no
    // command.
    const int index =
        PopupMenuView::show(m_menu, tlstOrders, QPoint(Twips::toPixels(x), Twips::toPixels(y)));
    if (index != 0)
        menus::doTransMenu(index, m_menu, tlstOrders->grid());
}
