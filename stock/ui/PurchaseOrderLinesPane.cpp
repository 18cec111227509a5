/*
 * Builds the splitter that holds a purchase order's tabs above its payments, and routes edits, key
 * presses, drops and scans to the grid they belong to. The sent flag decides the route: before
 * sending, items go onto the order grid; afterwards they go onto the receive list. showStored
 * takes in the stored records and sets that flag, while startNew clears it. Changes are announced
 * through linesEdited or deliveryEdited, and the pane itself saves nothing.
 */
#include "stock/ui/PurchaseOrderLinesPane.h"

#include "core/Dialogs.h"
#include "core/ui/EventGuard.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "stock/PurchaseOrderPayments.h"
#include "stock/PurchaseOrderRead.h"
#include "stock/ui/PurchaseOrderItemDrops.h"
#include "stock/ui/PurchaseOrderLines.h"
#include "stock/ui/PurchaseOrderPaymentsPane.h"
#include "stock/ui/PurchaseOrderReceiveTabs.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTabWidget>

namespace PoPaneLines = Stock::PoLines;

PoLinesPane::PoLinesPane(QWidget* window, const DatePicker* sentDate,
                         std::function<QString()> supplier)
    : QSplitter(Qt::Vertical, window), m_supplier(std::move(supplier)),
      m_tabs(new QTabWidget(this)), m_order(new GridView(m_tabs)),
      m_paymentsView(new GridView(this))
{
    setObjectName(QStringLiteral("orderpanes"));
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_order->setObjectName(QStringLiteral("tlstorder"));
    m_tabs->addTab(m_order, tr("&Order"));
    // After the Order tab, which the receive tabs give its picture.
    m_receiving = new PoReceiveTabs(window, m_tabs, sentDate);
    // receiveLines() reads through this pointer, so it has to be set before the grid set-up below.
    m_receiveView = m_receiving->receiveView();
    m_paymentsView->setObjectName(QStringLiteral("tlstpayments"));
    addWidget(m_tabs);
    addWidget(m_paymentsView);
    setChildrenCollapsible(false);
    PoPaneLines::ordersgrid_init(receiveLines());
    PoPaneLines::ordersgrid_init(orderLines());
    PoPaneLines::watchTypedEditors(*m_order, *m_receiveView);
    m_payments = new PoPaymentsPane(window, m_paymentsView);
    for (Grid* grid : {&orderLines(), &receiveLines()}) {
        // The delivery's own columns show once the order is sent.
        grid->allLevels().column(PoPaneLines::Rcvd).setVisible(false);
        grid->allLevels().column(PoPaneLines::Sent).setVisible(false);
    }
    m_drops = new PoItemDrops(this, orderLines(), receiveLines());
    wire();
}

Grid& PoLinesPane::orderLines() const
{
    return m_order->grid();
}

Grid& PoLinesPane::receiveLines() const
{
    return m_receiveView->grid();
}

Grid& PoLinesPane::payments() const
{
    return m_paymentsView->grid();
}

void PoLinesPane::wire()
{
    connect(&orderLines(), &Grid::cellEdited, this,
            EventGuard::guarded(this, &PoLinesPane::orderEdited));
    // A typed delivery counts as an edit: Save waits for it.
    connect(&receiveLines(), &Grid::cellEdited, this, [this](int row, int column) {
        EventGuard::run([&] {
            if (column == PoPaneLines::Rcvd)
                PoPaneLines::receivedEdited(receiveLines(), row);
        });
        // Goes out for an edit in whichever column, although only Rcvd passes through
        // receivedEdited.
        emit deliveryEdited();
    });
    // The filter sits on the order view alone, so Delete pressed in the receive list or the
    // payments never reaches deletePressed.
    m_order->installEventFilter(this);
    // Both views share one pair of handlers; the captured flag tells takesDrop and orderDrop which
    // grid is meant.
    for (const bool receiving : {false, true}) {
        GridView* view = receiving ? m_receiveView : m_order;
        view->setAcceptsDrops(true);
        connect(view, &GridView::dragOver, this,
                [this, receiving](const QMimeData*, Qt::DropAction* effect, Qt::MouseButtons,
                                  Qt::KeyboardModifiers, double, double, GridView::DragPhase) {
                    EventGuard::run([&] {
                        *effect = takesDrop(receiving) ? Qt::MoveAction : Qt::IgnoreAction;
                    });
                });
        connect(view, &GridView::dropped, this,
                [this, receiving] { EventGuard::run([&] { orderDrop(receiving); }); });
    }
}

void PoLinesPane::showStored(const Stock::PoStored& stored, bool sent, bool closed)
{
    // Tests the flag from the previous call, so the columns are locked once, on the change from
    // unsent to sent. Assigning m_sent first would make this test fail every time.
    if (sent && !m_sent)
        lockSentLines();
    m_sent = sent;
    m_closed = closed;
    m_receiving->fillDeliveries(*stored.deliveries, sent, closed);
    PoPaneLines::repopulate_orders(orderLines(), *stored.lines, {sent, closed});
    Stock::PoPayments::fill(payments(), *stored.payments);
    // repopulate_orders has already walked this recordset; the receive list reads the same lines
    // again from the first.
    stored.lines->moveFirst();
    PoPaneLines::listoutstanding(receiveLines(), *stored.lines, {sent, closed});
    m_receiving->adddeliverytabs();
    // An unsent order has nothing paid: the lines take the whole pane.
    m_paymentsView->setVisible(sent);
    m_payments->setState(sent, closed);
}

// Touches the two flags and the payments view only: rows and column settings stay as they are.
void PoLinesPane::startNew()
{
    m_sent = false;
    m_closed = false;
    m_paymentsView->setVisible(false);
}

void PoLinesPane::showSent(bool closed, int linesShare, int heightBeforeShown)
{
    if (!closed)
        m_receiving->addReceiveTab();
    const int room = isVisible() ? height() : heightBeforeShown;
    m_paymentsView->setMinimumHeight(room / 5);
    if (isVisible())
        setSizes({room * linesShare / 100, room * (100 - linesShare) / 100});
    if (closed)
        m_receiving->removeReceiveTab();
}

// Rcvd is locked on both grids inside the loop and opened again on the receive list after it.
// Swapping the two steps would leave nowhere to type a delivery.
void PoLinesPane::lockSentLines()
{
    for (Grid* grid : {&orderLines(), &receiveLines()}) {
        GridLevel& level = grid->allLevels();
        for (int column :
             {PoPaneLines::Cost, PoPaneLines::Qty, PoPaneLines::Total, PoPaneLines::Rcvd})
            level.column(column).style().edit.start = GridEditSettings::Never;
        for (int column :
             {PoPaneLines::StockCol, PoPaneLines::Waiting, PoPaneLines::Unsent, PoPaneLines::Held})
            level.column(column).setVisible(false);
        // Undoes the hiding done in the constructor; on the order grid the column can be read but
        // not typed in.
        level.column(PoPaneLines::Rcvd).setVisible(true);
    }
    // Typed deliveries are the receive list's own.
    receiveLines().allLevels().column(PoPaneLines::Rcvd).style().edit.start =
        GridEditSettings::CurrentCell;
    m_receiving->startReceiveDate();
}

void PoLinesPane::orderEdited(int row, int column)
{
    Grid& lines = orderLines();
    // A row outside the grid is dropped here, and then no linesEdited goes out either.
    if (row < 0 || row >= lines.rowCount())
        return;
    PoPaneLines::lineEdited(lines, row, column);
    emit linesEdited();
}

void PoLinesPane::deletePressed()
{
    if (m_sent) {
        Dialogs::ask({.title = tr("Order Locked"),
                      .text = tr("You cannot modify an order that has already been sent."),
                      .icon = Dialogs::Icon::Warning,
                      .buttons = Dialogs::Ok});
        return;
    }
    // The signal follows whether or not removeSelected found a row to remove.
    PoPaneLines::removeSelected(orderLines());
    emit linesEdited();
}

bool PoLinesPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_order && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            EventGuard::run([&] { deletePressed(); });
            // Swallows the key, so the view does not handle it a second time.
            return true;
        }
    }
    return QSplitter::eventFilter(watched, event);
}

// An unsent order takes drops on the order grid only, a sent and open one on the receive list
// only, and one both sent and closed on neither.
bool PoLinesPane::takesDrop(bool receiving) const
{
    // Item-library rows dropped on the Receive tab of a sent, open order join the delivery.
    if (receiving)
        return m_sent && !m_closed && m_receiving->showsReceivePage() &&
               PoItemDrops::libraryDragSource(m_order);
    return !m_sent && PoItemDrops::libraryDragSource(m_order);
}

void PoLinesPane::orderDrop(bool receiving)
{
    if (!takesDrop(receiving))
        return;
    // takesDrop has just required a drag source, which is why the pointer is used without a null
    // test.
    Grid* source = PoItemDrops::libraryDragSource(m_order);
    m_drops->dropStockItems(*source, receiving ? receiveLines() : orderLines(), m_supplier());
    if (receiving)
        emit deliveryEdited();
    else
        emit linesEdited();
}

// Does not ask takesDrop, so keeping a sent order out is up to the caller.
void PoLinesPane::dropOnOrder(Grid& source)
{
    m_drops->dropStockItems(source, orderLines(), m_supplier());
    emit linesEdited();
}

bool PoLinesPane::scanned(const QString& itemKey)
{
    if (m_sent)
        m_receiving->showReceivePage();
    else
        m_tabs->setCurrentWidget(m_order);
    // The returned row is an index into the grid that m_sent selects, so the same flag must choose
    // the grid below. When the row is negative the tab has already changed, but no row is selected
    // and no signal goes out.
    const int row = m_drops->scanned(itemKey, m_sent, m_supplier());
    if (row < 0)
        return false;
    (m_sent ? receiveLines() : orderLines()).setCurrentRow(row);
    emit linesEdited();
    return true;
}
