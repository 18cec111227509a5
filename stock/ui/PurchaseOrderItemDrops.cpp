/*
 * Brings stock items onto the order grid or the receive list, whichever grid the caller passes as
 * the target. Drops and scans first look for a line that already holds the item; a drop then skips
 * it, while a scan counts it up. New lines are made by addItemRow, which fills the cells and
 * prices the line from the supplier, and PurchaseOrderLines works out totals and checks numbers.
 * Row numbers hold only while sorting is off, so the methods hand back the row as it stands after
 * sorting.
 */
#include "stock/ui/PurchaseOrderItemDrops.h"

#include "core/Dialogs.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "lists/IconTheme.h"
#include "platform/base/Error.h"
#include "platform/db/Currency.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "stock/PurchaseOrderRead.h"
#include "stock/PurchaseOrderSave.h"
#include "stock/Stock.h"
#include "stock/StockLog.h"
#include "stock/ui/PurchaseOrderLines.h"

namespace {

const QColor kPoNotListedRed(255, 0, 0);

} // namespace

namespace PoDropLines = Stock::PoLines;

// Both grids are kept by reference and must outlive this object.
PoItemDrops::PoItemDrops(QObject* parent, Grid& orderLines, Grid& receiveLines)
    : QObject(parent), m_orderLines(orderLines), m_receiveLines(receiveLines)
{}

// A read error is not caught here, unlike in dropStockItems, and passes on to the caller.
int PoItemDrops::addStockItem(Grid& target, const QString& itemKey, const QString& supplierKey)
{
    // Only a live stock item has stock figures: fees, and items given up, are not ordered.
    const QList<Stock::PoItem> item = Stock::readpoitems({itemKey});
    return item.isEmpty() ? -1 : addItemRow(target, item.first(), supplierKey);
}

int PoItemDrops::addItemRow(Grid& target, const Stock::PoItem& item, const QString& supplierKey)
{
    // The grid's identity decides the kind of line: a target other than the receive list is
    // treated as an order grid.
    const bool receiving = &target == &m_receiveLines;
    GridLevel& level = target.allLevels();
    // With sorting on, the row could move while its cells are being filled and later values would
    // land on another line.
    level.setSorting(GridLevel::SortingOff);
    const int row = target.addRow(item.name);
    // The id stays with the line when sorting gives it another row number.
    const int id = target.rowId(row);
    target.setValue(row, QStringLiteral("id"), item.key);
    target.setValue(row, QStringLiteral("name"), item.name);
    target.setValue(row, QStringLiteral("is"), QStringLiteral("StockItem"));
    target.setValue(row, QStringLiteral("Size"), item.size);
    if (receiving) {
        // Marks the line as part of the delivery being received; dropStockItems and scanned look
        // for this mark.
        target.setFilterValue(row, Stock::PoSave::kReceiving);
        target.setValue(row, QStringLiteral("count"), 1);
    }
    // When the supplier has no cost for the item, the line takes the item's default buy price and
    // is shown in red with an exclamation mark.
    if (!Stock::setsuppliercost(supplierKey, target, row, true)) {
        target.setValue(row, QStringLiteral("Cost"), QVariant::fromValue(item.defaultBuy));
        GridStyle& look = target.rowStyle(row);
        look.textColour = kPoNotListedRed;
        look.selectedTextColour = kPoNotListedRed;
        look.picture = IconTheme::icon(QStringLiteral("exclamation"));
    }
    // A receipt row orders nothing: it is what came beyond the order.
    if (receiving) {
        target.setValue(row, QStringLiteral("Qty"), 0);
        target.setValue(row, QStringLiteral("Total"), QVariant::fromValue(Db::Currency()));
    } else {
        // Comes after the Cost, because setQty also makes the Total from it: a Cost of 12.50 gives
        // 1 × 12.50 = 12.50.
        PoDropLines::setQty(target, row, 1);
    }
    target.setValue(row, QStringLiteral("stock"), item.avail);
    target.setValue(row, QStringLiteral("waiting"), item.waiting);
    target.setValue(row, QStringLiteral("unsent"), item.unsent);
    target.setValue(row, QStringLiteral("order"), item.held);
    target.setValue(row, QStringLiteral("name_sizeorder"),
                    item.name + QLatin1Char(' ') + item.sizeOrder);
    level.setSorting(GridLevel::SortingOn);
    // Sorting has just been switched on again, so the row number from addRow may be out of date.
    return target.rowOfId(id);
}

void PoItemDrops::dropStockItems(Grid& source, Grid& target, const QString& supplierKey)
{
    const bool receiving = &target == &m_receiveLines;
    QStringList keys;
    bool refused = false;
    for (int n = 0; n < source.selectedCount(); ++n) {
        const int row = source.selectedRow(n);
        if (source.text(row, QStringLiteral("is")) != QLatin1String("StockItem") ||
            !source.value(row, QStringLiteral("isstock")).toBool()) {
            // Only notes the refusal and goes on, so the stock items in a mixed selection are
            // still added.
            refused = true;
            continue;
        }
        const QString key = source.text(row, QStringLiteral("id"));
        // Shipping and removed lines do not count as holding the item, so an item taken off the
        // order can be dropped again. On the receive list only lines of the current delivery
        // count.
        bool held = false;
        for (int line = 0; line < target.rowCount() && !held; ++line)
            held = !PoDropLines::isShipping(target, line) &&
                   !PoDropLines::isRemoved(target, line) &&
                   target.text(line, QStringLiteral("id")).compare(key, Qt::CaseInsensitive) == 0 &&
                   (!receiving || target.filterValue(line) == Stock::PoSave::kReceiving);
        // The second test keeps an item that is selected twice in the source from giving two
        // lines.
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
    // Redrawing waits until the whole drop is in.
    target.setRedraw(false);
    for (const Stock::PoItem& item : std::as_const(items))
        addItemRow(target, item, supplierKey);
    target.setRedraw(true);
    // One message for the whole drop, however many rows it refused.
    if (refused)
        Dialogs::ask({.title = tr("Some item(s) not added"),
                      .text = tr("You can only drop stock items on the Purchase Order list. Not "
                                 "entire stock families."),
                      .icon = Dialogs::Icon::Critical,
                      .buttons = Dialogs::Ok});
}

// A scan of an item with Qty 3 makes it 4, and a scan of an item not listed yet adds a line that
// starts at 1.
int PoItemDrops::scanned(const QString& itemKey, bool receiving, const QString& supplierKey)
{
    Grid& target = receiving ? m_receiveLines : m_orderLines;
    // Takes the first line that matches. A removed order line is passed over, so scanning its item
    // adds a new line and does not bring the old one back.
    int found = -1;
    for (int row = 0; row < target.rowCount() && found < 0; ++row)
        if (target.text(row, QStringLiteral("id")).compare(itemKey, Qt::CaseInsensitive) == 0 &&
            !PoDropLines::isShipping(target, row) &&
            (receiving ? target.filterValue(row) == Stock::PoSave::kReceiving
                       : !PoDropLines::isRemoved(target, row)))
            found = row;
    // A count refused as typed is counted up from nothing.
    if (found >= 0 && receiving)
        PoDropLines::setReceived(target, found,
                                 target.value(found, QStringLiteral("count")).toLongLong() + 1);
    else if (found >= 0)
        PoDropLines::setQty(target, found,
                            target.value(found, QStringLiteral("Qty")).toLongLong() + 1);
    else
        found = addStockItem(target, itemKey, supplierKey);
    return found;
}

// Gives null when nothing is being dragged, when the drag started on `own`, or when the source is
// not in a stock library window.
Grid* PoItemDrops::libraryDragSource(const QObject* own)
{
    QObject* source = DragSource::current();
    if (!source || source == own || !WindowKinds::isOn(source, StockLibraryKind))
        return nullptr;
    return GridView::gridOf(source);
}
