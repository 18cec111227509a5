// Stock items coming onto a purchase order: dragged from the item library, handed over with a
// new order, or scanned.
#include "core/Dialogs.h"
#include "core/ui/ComboItems.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/ScanPicker.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "lists/IconTheme.h"
#include "platform/base/Error.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "stock/PurchaseOrderRead.h"
#include "stock/PurchaseOrderSave.h"
#include "stock/Stock.h"
#include "stock/StockLog.h"
#include "stock/ui/PurchaseOrderLines.h"
#include "stock/ui/PurchaseOrderReceiveTabs.h"
#include "stock/ui/frmPurchaseOrder.h"

#include <QComboBox>
#include <QTabWidget>

namespace {

const QColor kNotListedRed(255, 0, 0);

} // namespace

namespace PoItemLines = Stock::PoLines;

int frmPurchaseOrder::addStockItem(Grid& target, const QString& itemKey)
{
    // Only a live stock item has stock figures: fees, and items given up, are not ordered.
    const QList<Stock::PoItem> item = Stock::readpoitems({itemKey});
    return item.isEmpty() ? -1 : addItemRow(target, item.first());
}

int frmPurchaseOrder::addItemRow(Grid& target, const Stock::PoItem& item)
{
    const bool receiving = &target == &receiveLines();
    GridLevel& level = target.allLevels();
    level.setSorting(GridLevel::SortingOff);
    const int row = target.addRow(item.name);
    const int id = target.rowId(row);
    target.setValue(row, QStringLiteral("id"), item.key);
    target.setValue(row, QStringLiteral("name"), item.name);
    target.setValue(row, QStringLiteral("is"), QStringLiteral("StockItem"));
    target.setValue(row, QStringLiteral("Size"), item.size);
    if (receiving) {
        target.setFilterValue(row, Stock::PoSave::kReceiving);
        target.setValue(row, QStringLiteral("count"), 1);
        target.setValue(row, QStringLiteral("Qty"), 0);
    } else {
        target.setValue(row, QStringLiteral("Qty"), 1);
    }
    if (!Stock::setsuppliercost(ComboItems::currentKey(m_cmbVendor), target, row, true)) {
        target.setValue(row, QStringLiteral("Cost"), QVariant::fromValue(item.defaultBuy));
        GridStyle& look = target.rowStyle(row);
        look.textColour = kNotListedRed;
        look.selectedTextColour = kNotListedRed;
        look.picture = IconTheme::icon(QStringLiteral("exclamation"));
    }
    PoItemLines::lineEdited(target, row, PoItemLines::Qty,
                            target.value(row, QStringLiteral("Qty")));
    target.setValue(row, QStringLiteral("stock"), item.avail);
    target.setValue(row, QStringLiteral("waiting"), item.waiting);
    target.setValue(row, QStringLiteral("unsent"), item.unsent);
    target.setValue(row, QStringLiteral("order"), item.held);
    target.setValue(row, QStringLiteral("name_sizeorder"),
                    item.name + QLatin1Char(' ') + item.sizeOrder);
    level.setSorting(GridLevel::SortingOn);
    return target.rowOfId(id);
}

void frmPurchaseOrder::dropStockItems(Grid& source, Grid& target)
{
    const bool receiving = &target == &receiveLines();
    QStringList keys;
    bool refused = false;
    for (int n = 0; n < source.selectedCount(); ++n) {
        const int row = source.selectedRow(n);
        if (source.text(row, QStringLiteral("is")) != QLatin1String("StockItem") ||
            !source.value(row, QStringLiteral("isstock")).toBool()) {
            refused = true;
            continue;
        }
        const QString key = source.text(row, QStringLiteral("id"));
        bool held = false;
        for (int line = 0; line < target.rowCount() && !held; ++line)
            held = !PoItemLines::isShipping(target, line) &&
                   !PoItemLines::isRemoved(target, line) &&
                   target.text(line, QStringLiteral("id")).compare(key, Qt::CaseInsensitive) == 0 &&
                   (!receiving || target.filterValue(line) == Stock::PoSave::kReceiving);
        if (!held && !keys.contains(key, Qt::CaseInsensitive))
            keys << key;
    }
    // Every item is read before any line is added: a failed read adds none of them.
    QList<Stock::PoItem> items;
    try {
        items = Stock::readpoitems(keys);
    } catch (const talvora::Error& error) {
        qCWarning(lcStock).noquote() << "Dropped items could not be read:" << error.message();
        Dialogs::ask(
            {.title = tr("Items not added"),
             .text = tr("None of the items could be added to the order:\n\n") + error.message(),
             .icon = Dialogs::Icon::Critical,
             .buttons = Dialogs::Ok});
        return;
    }
    target.setRedraw(false);
    for (const Stock::PoItem& item : std::as_const(items))
        addItemRow(target, item);
    target.setRedraw(true);
    // One message for the whole drop, however many rows it refused.
    if (refused)
        Dialogs::ask({.title = tr("Some item(s) not added"),
                      .text = tr("You can only drop stock items on the Purchase Order list. Not "
                                 "entire stock families."),
                      .icon = Dialogs::Icon::Critical,
                      .buttons = Dialogs::Ok});
}

void frmPurchaseOrder::addDropItems(QObject* source)
{
    Grid* grid = GridView::gridOf(source);
    if (!grid || !reloadIfStale() || issent)
        return;
    dropStockItems(*grid, orderLines());
    change();
    Retotal(-1, Db::Currency());
}

Grid* frmPurchaseOrder::libraryDragSource() const
{
    QObject* source = DragSource::current();
    if (!source || source == m_tlstorder || !WindowKinds::isOn(source, StockLibraryKind))
        return nullptr;
    return GridView::gridOf(source);
}

void frmPurchaseOrder::tlstorder_DragOver(Qt::DropAction* effect)
{
    *effect = !issent && libraryDragSource() ? Qt::MoveAction : Qt::IgnoreAction;
}

void frmPurchaseOrder::tlstorder_DragDrop()
{
    if (issent)
        return;
    Grid* source = libraryDragSource();
    if (!source)
        return;
    dropStockItems(*source, orderLines());
    change();
    Retotal(-1, Db::Currency());
}

bool frmPurchaseOrder::mayReceiveDrop() const
{
    return issent && !isclosed && m_receiving->showsReceivePage() && libraryDragSource();
}

void frmPurchaseOrder::tlstRecvd_DragOver(Qt::DropAction* effect)
{
    *effect = mayReceiveDrop() ? Qt::MoveAction : Qt::IgnoreAction;
}

void frmPurchaseOrder::tlstRecvd_DragDrop()
{
    if (!mayReceiveDrop())
        return;
    dropStockItems(*libraryDragSource(), receiveLines());
    change();
}

void frmPurchaseOrder::placeScanner()
{
    m_scanner = ScanPickers::create(this);
    if (m_scanner) {
        m_sa = m_scanner;
        connect(m_scanner, &ScanPicker::itemscan, this,
                EventGuard::guarded(this, &frmPurchaseOrder::itemscan));
        // Membership cards and other codes mean nothing to an order.
    } else {
        auto* none = new QComboBox(this);
        Routines::offerCommand(*none, false);
        m_sa = none;
    }
    m_sa->setObjectName(QStringLiteral("sa"));
}

void frmPurchaseOrder::itemscan(const QString& itemKey)
{
    if (!reloadIfStale())
        return;
    if (isclosed) {
        Dialogs::ask({.title = tr("Scanned item not recorded"),
                      .text = tr("You cannot add items or receive items on a closed purchase "
                                 "order"),
                      .icon = Dialogs::Icon::Warning,
                      .buttons = Dialogs::Ok});
        return;
    }
    const bool receiving = issent;
    if (receiving)
        m_receiving->showReceivePage();
    else
        m_tabs->setCurrentWidget(m_tlstorder);
    Grid& target = receiving ? receiveLines() : orderLines();
    int found = -1;
    for (int row = 0; row < target.rowCount() && found < 0; ++row)
        if (target.text(row, QStringLiteral("id")).compare(itemKey, Qt::CaseInsensitive) == 0 &&
            !PoItemLines::isShipping(target, row) &&
            (receiving ? target.filterValue(row) == Stock::PoSave::kReceiving
                       : !PoItemLines::isRemoved(target, row)))
            found = row;
    if (found >= 0 && receiving) {
        target.setValue(found, QStringLiteral("count"),
                        target.value(found, QStringLiteral("count")).toLongLong() + 1);
    } else if (found >= 0) {
        PoItemLines::lineEdited(target, found, PoItemLines::Qty,
                                target.value(found, QStringLiteral("Qty")).toLongLong() + 1);
    } else {
        found = addStockItem(target, itemKey);
        if (found < 0)
            return;
    }
    target.setCurrentRow(found);
    change();
    Retotal(-1, Db::Currency());
}
