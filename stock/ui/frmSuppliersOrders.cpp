// The supplier list window's Purchase Orders tab: every order but the stock adjustments, with
// its lines read when it is opened; a double-click opens the order, the right button offers
// the supplier commands for the suppliers selected on the other tab. It takes no drops and
// starts no drags. Also the suppliers list's own drag rule: only the item library's rows.
#include "core/DBCalls.h"
#include "core/ui/BusyPointer.h"
#include "core/ui/EventGuard.h"
#include "core/ui/ScreenFit.h"
#include "lists/DragSource.h"
#include "lists/ui/ColumnFit.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/cDrag.h"
#include "menus/ui/menusCommands.h"
#include "platform/base/Error.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ListNotice.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/ui/PopupMenuView.h"
#include "stock/StockLog.h"
#include "stock/ui/PurchaseOrderList.h"
#include "stock/ui/PurchaseOrderListEvents.h"
#include "stock/ui/frmSuppliers.h"

#include <QMimeData>

void frmSuppliers::wireOrders()
{
    m_poDrag = new cDrag(this);
    m_poDrag->tlist(m_po);
    connect(m_po, &GridView::rowDoubleClicked, this, [this](int row, int) {
        EventGuard::run(lcStock(), [&] { Stock::po_open(m_po->grid(), row); });
    });
    connect(m_po, &GridView::rowExpanded, this, [this](int row) {
        EventGuard::run(lcStock(), [&] { Stock::poitems_expand(m_po->grid(), row); });
    });
    connect(m_po, &GridView::mouseDown, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y) {
                EventGuard::run(lcStock(), [&] { tlstPO_MouseDown(buttons, modifiers, x, y); });
            });
    // After the frame's own test: suppliers take only the item library's rows.
    connect(list(), &GridView::dragOver, this,
            [](const QMimeData*, Qt::DropAction* effect, Qt::MouseButtons, Qt::KeyboardModifiers,
               double, double, GridView::DragPhase) {
                if (!Stock::po_fromlibrary(DragSource::current()))
                    *effect = Qt::IgnoreAction;
            });
}

void frmSuppliers::repopPO()
{
    Grid& g = m_po->grid();
    const GridRedrawOff frozen(g);
    const BusyPointer busy;
    int current = -1;
    m_expanded.recordListState(g, current, QStringLiteral("k"));
    Stock::polist_init(g);
    try {
        const auto orders = DBCalls::gConn().openRecordset(
            QStringLiteral("select * from [Supplier - PO summary] where [Ordered From]<>?"),
            {QStringLiteral("Adjustment")});
        // Until the window has widened to its orders, the columns may pass its edge; after
        // that they keep within it, so a longer value never pushes Sent out of sight.
        Stock::polist_fill(g, *orders,
                           m_fitForOrders ? ListCode::FitRoom::WindowGrows
                                          : ListCode::FitRoom::WithinList);
    } catch (const talvora::Error& e) {
        // The orders listed so far stay.
        ListNotice::incomplete(
            g, lcStock(),
            QStringLiteral("Not all the purchase orders could be read; the list is incomplete."),
            e.message());
    }
    Stock::po_reopen(g, m_expanded, current, QStringLiteral("k"));
    // A new school's first list has only captions to widen to: the first orders listed widen
    // it again.
    if (m_fitForOrders) {
        m_fitForOrders = g.rowCount() == 0;
        const QSize before = size();
        ListCode::fitwindow(*this, *m_po);
        if (size() != before)
            ScreenFit::fit(this);
    }
}

void frmSuppliers::tlstPO_MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                    double x, double y)
{
    m_poDrag->MouseDown(buttons, modifiers, float(x), float(y));
    if (buttons != Qt::RightButton)
        return;
    // The commands act on the suppliers selected on the Suppliers tab.
    enableeditsupp(m_orderMenu);
    const QPoint at(Twips::toPixels(x), Twips::toPixels(y));
    if (const int chosen = PopupMenuView::show(m_orderMenu, m_po, at); chosen > 0)
        menus::doSupplierMenu(chosen, m_orderMenu, &grid());
}
