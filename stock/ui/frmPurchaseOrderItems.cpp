// Stock items coming onto a purchase order: handed over with a new order, or scanned.
#include "core/Dialogs.h"
#include "platform/grid/ui/GridView.h"
#include "stock/ui/PurchaseOrderLinesPane.h"
#include "stock/ui/frmPurchaseOrder.h"

// Handed-over items go only onto an unsent order; issent is read after the reload, so a stale
// window is judged by the order as read again.
void frmPurchaseOrder::addDropItems(QObject* source)
{
    Grid* grid = GridView::gridOf(source);
    if (!grid || !reloadIfStale() || issent)
        return;
    m_lines->dropOnOrder(*grid);
}

void frmPurchaseOrder::itemscan(const QString& itemKey)
{
    if (!reloadIfStale())
        return;
    // A closed order stops the scan here with a message, before the lines pane sees the item.
    if (isclosed) {
        Dialogs::ask({.title = tr("Scanned item not recorded"),
                      .text = tr("You cannot add items or receive items on a closed purchase "
                                 "order"),
                      .icon = Dialogs::Icon::Warning,
                      .buttons = Dialogs::Ok});
        return;
    }
    m_lines->scanned(itemKey);
}
