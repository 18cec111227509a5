// The supplier editor's Purchase Orders tab: the supplier's orders with their lines read when
// opened, the order menu on the right button, a double-click that opens an order, and stock
// items from the item library dropped to start an order or to go onto an unsent one.
#include "core/DBCalls.h"
#include "core/ui/EventGuard.h"
#include "lists/DragSource.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/cDrag.h"
#include "menus/ui/menusCommands.h"
#include "menus/ui/menusContext.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/ui/PopupMenuView.h"
#include "stock/StockLog.h"
#include "stock/ui/PurchaseOrderList.h"
#include "stock/ui/PurchaseOrderListEvents.h"
#include "stock/ui/frmSupplier.h"

#include <QMimeData>

// Ties the grid's signals to the order routines and reloads its rows when the supplier's orders
// change. Each handler does its work inside EventGuard::run. orders_init sets up the columns and
// must come before repopulate_orders, which returns at once while m_ordersReady is false;
// refreshorders leads to that same reload, but only when the key it is given matches m_k. Drops
// take their source from DragSource::current(), not from the mime data, and m_ordersDrag must be
// set by the time the first drag arrives.
void frmSupplier::wireOrders()
{
    menus::setupPOMenu(m_poMenu, m_orders);
    m_orders->setAcceptsDrops(true);
    connect(m_orders, &GridView::dragOver, this,
            [this](const QMimeData* data, Qt::DropAction* effect, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers modifiers, double x, double y, GridView::DragPhase state) {
                EventGuard::run([&] {
                    // The drag helper goes first, so the library test has the last word and can
                    // only turn the effect to IgnoreAction.
                    m_ordersDrag->OLEDragOver(data, effect, buttons, modifiers, x, y, state);
                    if (!Stock::po_fromlibrary(DragSource::current()))
                        *effect = Qt::IgnoreAction;
                });
            });
    connect(m_orders, &GridView::dropped, this,
            [this](const QMimeData*, Qt::DropAction, Qt::MouseButtons, Qt::KeyboardModifiers,
                   double x, double y) {
                EventGuard::run([&] { tlstOrders_OLEDragDrop(DragSource::current(), x, y); });
            });
    connect(m_orders, &GridView::rowExpanded, this, [this](int row) {
        EventGuard::run([&] { Stock::poitems_expand(m_orders->grid(), row); });
    });
    connect(m_orders, &GridView::rowDoubleClicked, this, [this](int row, int) {
        EventGuard::run([&] { Stock::po_open(m_orders->grid(), row); });
    });
    connect(m_orders, &GridView::mouseDown, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x, double y) {
                EventGuard::run([&] { tlstOrders_MouseDown(buttons, x, y); });
            });
}

void frmSupplier::orders_init()
{
    // The columns stay for the life of the window.
    if (m_ordersReady)
        return;
    Stock::polist_init(m_orders->grid());
    // Set only after polist_init returns, so an exception there leaves the next call to try again.
    m_ordersReady = true;
}

void frmSupplier::repopulate_orders()
{
    if (!m_ordersReady)
        return;
    Grid& g = m_orders->grid();
    const GridRedrawOff frozen(g);
    int current = -1;
    // Taken before the fill, because po_reopen needs the opened orders and the current row by
    // their id; row numbers may differ after the reload.
    m_expandedOrders.recordListState(g, current, QStringLiteral("id"));
    const auto orders = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from [Supplier - PO summary] where [ordered from] = ?"), {m_k});
    Stock::polist_fill(g, *orders);
    Stock::po_reopen(g, m_expandedOrders, current, QStringLiteral("id"));
}

void frmSupplier::refreshorders(const QString& supplierKey)
{
    // An empty m_k matches nothing, not even an empty supplierKey. Otherwise case is ignored, so
    // "ab1" reloads the list for "AB1".
    if (!m_k.isEmpty() && supplierKey.compare(m_k, Qt::CaseInsensitive) == 0)
        repopulate_orders();
}

void frmSupplier::enablePOMenu()
{
    if (const int index = m_poMenu.indexOfKey(QStringLiteral("editPO")); index > 0)
        m_poMenu.setEnabled(index, m_orders->grid().selectedCount() > 0);
}

void frmSupplier::tlstOrders_MouseDown(Qt::MouseButtons buttons, double x, double y)
{
    // The commands act on the rows already selected; the click selects nothing.
    if (buttons != Qt::RightButton)
        return;
    // Done on each right click just before the menu shows, since the selection may have changed
    // since the last one.
    enablePOMenu();
    const QPoint at(Twips::toPixels(x), Twips::toPixels(y));
    if (const int chosen = PopupMenuView::show(m_poMenu, m_orders, at); chosen > 0)
        menus::doPOMenu(chosen, m_poMenu, &m_orders->grid());
}

void frmSupplier::tlstOrders_OLEDragDrop(QObject* source, double x, double y)
{
    if (!Stock::po_droppedstock(source))
        return;
    // Row 0 is a real row, so only a negative result leads to the question about a new order. x
    // and y go in as the signal gave them, without the pixel conversion the menu needs.
    const int row = m_ordersDrag->finditem(x, y);
    if (row < 0)
        Stock::po_dropnew(QStringLiteral("Create a New Purchase Order ?"), m_k, source);
    else
        Stock::po_droponorder(m_orders->grid(), row, source);
}
