/*
 * Builds, edits and reads back the line lists of a purchase order, which keep their state in the
 * grid's own cells. ordersgrid_init lays out a list, repopulate_orders and listoutstanding fill it
 * from a recordset through repopulate_setrow, and typed changes arrive through lineEdited and
 * receivedEdited. Marks tell the rows apart: a Shipping cell, the filter value Removed or
 * Receiving, and an empty k on a line not stored yet. lineRecords and receiptRecords turn the rows
 * into plain records, once the typed cells have been found readable.
 */
#include "stock/ui/PurchaseOrderLines.h"

#include "core/TypedCells.h"
#include "core/TypedNumbers.h"
#include "core/ui/TypedCellEditors.h"
#include "lists/IconTheme.h"
#include "lists/ui/ListCode.h"
#include "platform/base/Error.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ListNotice.h"
#include "stock/Stock.h"
#include "stock/StockLog.h"

namespace Stock::PoLines {
namespace {

const QColor kPoLinesRed(255, 0, 0);
// These two cells have no column. They carry the values as read from the file until lineRecords
// hands them on.
const QString kPoLoadedQty = QStringLiteral("loadedqty");
const QString kPoLoadedCost = QStringLiteral("loadedcost");
// In ascending order this sorts behind ordinary item names, which keeps the Shipping row at the
// foot of the list.
const QString kPoShippingSort(17, QLatin1Char('z'));

// One column of the lists. An empty format or headerPicture means none; the strings are turned
// into QString by key.
struct PoColumnDef
{
    const char* caption;
    const char* key;
    int width;
    const char* format;
    const char* headerPicture;
    int editorKind; // GridEditSettings kind; -1 not editable
};

// The order here is the order on screen, and the column numbers Cost, Qty, Total and ColumnCount
// used below have to agree with it.
const PoColumnDef kPoColumns[] = {
    {"Item", "name", 2500, "", "", -1},
    {"Size", "size", 700, "", "", -1},
    {"", "stock", 500, "", "crate", -1},
    {"", "waiting", 500, "", "truck", -1},
    {"", "unsent", 500, "", "clipboard", -1},
    {"", "order", 500, "", "givestock", -1},
    {"Cost", "cost", 900, "*Currency*", "", GridEditSettings::Text},
    {"Qty", "qty", 700, "", "", GridEditSettings::Text},
    {"Total", "total", 1000, "*Currency*", "", -1},
    {"Rcvd", "count", 700, "", "", GridEditSettings::Text},
    {"Sent", "sent", int(GridColumn::kDefaultWidth), "*Short Date*", "", GridEditSettings::Date},
    {"Code", "code", 1200, "", "", -1},
};

QString key(const char* text)
{
    return QString::fromLatin1(text);
}

// A figure that is Null in the recordset is shown as 0.
QVariant figure(const Db::Recordset& lines, const char* field)
{
    const QString name = key(field);
    return lines.isNull(name) ? QVariant(0) : lines.value(name);
}

// These column rules are shared by the editors, by the code that takes a typed value and by the
// check before saving, so a cell is judged alike in all three.
const TypedCells::Column kPoCostCells{QStringLiteral("cost"), QStringLiteral("Cost")};
// The Shipping row's charge is typed into its Total.
const TypedCells::Column kPoShippingCells{QStringLiteral("total"), QStringLiteral("Shipping")};
// A line orders one at least, a blank one too: a line is taken off with Delete. A delivery may
// bring none of it.
const TypedCells::Column kPoQtyCells{
    QStringLiteral("qty"), QStringLiteral("Qty"),
    TypedNumbers::NumberRule::counted({.least = 1, .required = true})};
const TypedCells::Column kPoRcvdCells{QStringLiteral("count"), QStringLiteral("Rcvd"),
                                      TypedNumbers::NumberRule::counted({.least = 0})};

// The row's Total made again from its Cost and Qty, a Cost or Qty refused as typed counting as
// 0; a product beyond the money range keeps the Total as it was.
void retotalRow(Grid& list, int row)
{
    // For example, a Cost of 2.50 and a Qty of 4 give a Total of 10.00.
    const Db::Currency cost = moneyOf(list.value(row, QStringLiteral("Cost")));
    const qint64 qty = TypedCells::refused(list, row, kPoQtyCells)
                           ? 0
                           : list.value(row, QStringLiteral("Qty")).toLongLong();
    try {
        list.setValue(row, QStringLiteral("Total"), QVariant::fromValue(cost * qty));
    } catch (const talvora::Error& e) {
        qCWarning(lcStock).noquote() << "An order line's total was left as it was:" << e.message();
    }
}

} // namespace

// The order grid watches its charge column as well as Cost and Qty; the receive list only has its
// count typed.
void watchTypedEditors(GridView& orders, GridView& received)
{
    TypedCells::watchEditors(orders, {kPoCostCells, kPoShippingCells, kPoQtyCells});
    TypedCells::watchEditors(received, {kPoRcvdCells});
}

// Clears the list, so it has to run before any rows are filled in.
void ordersgrid_init(Grid& list)
{
    ListCode::listStyle(list, false, true);
    list.clear();
    GridLevel& level = list.allLevels();
    level.setColumnCount(ColumnCount);
    // Wide enough for a line's picture: the truck or the exclamation mark.
    level.setColumnWidth(0, 600);
    int column = 0;
    for (const PoColumnDef& def : kPoColumns) {
        const int c = ListCode::nextCol(column);
        ListCode::addKeyCol(level, c, key(def.caption), key(def.key), def.width, 0);
        GridColumn& col = level.column(c);
        col.setKey(key(def.key));
        if (*def.format)
            col.style().format = key(def.format);
        if (*def.headerPicture)
            col.headerStyle().picture = IconTheme::icon(key(def.headerPicture));
        // Columns without an editor kind are set to Never outright, so only Cost, Qty, Rcvd and
        // Sent can be typed into. setshipping changes this for single cells of its own row.
        if (def.editorKind >= 0) {
            col.style().edit.kind = GridEditSettings::Kind(def.editorKind);
            col.style().edit.start = GridEditSettings::CurrentCell;
        } else {
            col.style().edit.start = GridEditSettings::Never;
        }
    }
    level.clearSortKeys();
    // Sorts by a cell that has no column: the name followed by the size's list order, so the sizes
    // of one item stand in their own order and not by their letters.
    level.setSortKey(0, QStringLiteral("name_sizeorder"));
    level.setSorting(GridLevel::SortingOn);
    // Removed lines are hidden but stay in the list, so loops over the rows still meet them and
    // have to test isRemoved.
    list.setFilterHidden(Removed, true);
}

// Adds one line for either list. Without `qty` the line shows what was ordered; with it, the
// amount still awaited. For 10 ordered and 4 received, the order grid gets Qty 10 and Rcvd 4,
// while the receive list passes in 6 and 0.
int repopulate_setrow(Grid& list, const Db::Recordset& lines, int recvd, std::optional<int> qty,
                      const OrderState& order)
{
    // A fill of many rows has sorting off already and sorts once at its end.
    GridLevel& level = list.allLevels();
    const GridLevel::Sorting sorting = level.sorting();
    level.setSorting(GridLevel::SortingOff);
    const QString name = lines.textOr(QStringLiteral("name"), {});
    const int row = list.addRow(name);
    const int id = list.rowId(row);
    list.setValue(row, QStringLiteral("k"), lines.value(QStringLiteral("linek")));
    list.setValue(row, QStringLiteral("id"), lines.value(QStringLiteral("itemk")));
    list.setValue(row, QStringLiteral("name"), name);
    list.setValue(row, QStringLiteral("is"), QStringLiteral("StockItem"));
    list.setValue(row, QStringLiteral("Size"), lines.value(QStringLiteral("size")));
    list.setValue(row, QStringLiteral("Cost"),
                  QVariant::fromValue(lines.currencyValue(QStringLiteral("cost"))));
    // As read: the line's save writes only what differs from these.
    list.setValue(row, kPoLoadedCost, lines.value(QStringLiteral("cost")));
    list.setValue(row, kPoLoadedQty, lines.value(QStringLiteral("qty")));
    // Only the shown Qty follows the parameter; the loaded quantity above stays the stored one, 10
    // in a line that shows 6 awaited.
    const qint64 shownQty = qty ? qint64(*qty) : lines.longValue(QStringLiteral("qty"));
    list.setValue(row, QStringLiteral("Qty"), shownQty);
    list.setValue(row, QStringLiteral("count"), recvd);
    // The truck marks an order line that is still to come: the order is sent and open, and less
    // has arrived than was ordered.
    if (!qty && !order.closed && order.sent && shownQty > recvd)
        list.rowStyle(row).picture = IconTheme::icon(QStringLiteral("truck"));
    // Needs Cost and Qty to be in their cells already.
    retotalRow(list, row);
    list.setValue(row, QStringLiteral("stock"), figure(lines, "avail"));
    list.setValue(row, QStringLiteral("waiting"), figure(lines, "waiting"));
    list.setValue(row, QStringLiteral("unsent"), figure(lines, "unsent"));
    list.setValue(row, QStringLiteral("order"), figure(lines, "held"));
    list.setValue(row, QStringLiteral("name_sizeorder"),
                  name + QLatin1Char(' ') + lines.textOr(QStringLiteral("listorder"), {}));
    // If sorting was off it stays off, so the row numbers hold for a caller that is filling many
    // rows; otherwise switching it on may move the new row, hence the lookup by id below.
    level.setSorting(sorting == GridLevel::SortingOff ? sorting : GridLevel::SortingOn);
    return list.rowOfId(id);
}

// Clearing the grid drops the Shipping row too, so setshipping has to be called again after a
// fill.
void repopulate_orders(Grid& orders, Db::Recordset& lines, const OrderState& order)
{
    orders.setRedraw(false);
    orders.allLevels().setSorting(GridLevel::SortingOff);
    orders.clear();
    try {
        // A recordset that stands at its end is taken as having no lines.
        if (!lines.eof())
            lines.moveFirst();
        // Lines with a qty of 0, such as goods received beyond the order, are left out of the
        // order grid.
        for (; !lines.eof(); lines.moveNext())
            if (lines.longValue(QStringLiteral("qty")) > 0)
                repopulate_setrow(orders, lines, int(lines.longValue(QStringLiteral("recvd"))),
                                  std::nullopt, order);
        ListNotice::complete(orders);
    } catch (const talvora::Error& e) {
        // The lines read so far stay, and the order's total is theirs.
        ListNotice::incomplete(orders, lcStock(),
                               QStringLiteral("Not all the lines of this order could be read; the "
                                              "lines and the total are incomplete."),
                               e.message());
    }
    // Placed after the catch, so that a failed read also leaves the list sorted and drawing again.
    orders.allLevels().setSorting(GridLevel::SortingOn);
    orders.setRedraw(true);
}

// Makes the lines of the current delivery afresh and returns how many were listed, which after a
// failed read is the number read up to then.
int listoutstanding(Grid& received, Db::Recordset& lines, const OrderState& order)
{
    received.setRedraw(false);
    received.allLevels().setSorting(GridLevel::SortingOff);
    // Goes from the bottom up because removing a row shifts those below it. Rows with another
    // filter value stay.
    for (int row = received.rowCount() - 1; row >= 0; --row)
        if (received.filterValue(row) == Receiving)
            received.removeRow(row);
    int listed = 0;
    try {
        if (order.sent && !order.closed) {
            if (!lines.eof())
                lines.moveFirst();
            for (; !lines.eof(); lines.moveNext()) {
                const qint64 qty = lines.longValue(QStringLiteral("qty"));
                const qint64 recvd = lines.longValue(QStringLiteral("recvd"));
                // A line that is fully delivered, or over-delivered such as 12 of 10, has nothing
                // left to await.
                if (qty <= recvd)
                    continue;
                // Rcvd starts at 0, since it counts this delivery and not the earlier ones.
                const int row = repopulate_setrow(received, lines, 0, int(qty - recvd), order);
                // The mark is what lets the next call find and remove this row again.
                received.setFilterValue(row, Receiving);
                ++listed;
            }
        }
        ListNotice::complete(received);
    } catch (const talvora::Error& e) {
        // The lines read so far stay.
        ListNotice::incomplete(received, lcStock(),
                               QStringLiteral("Not all the lines still awaited could be read; the "
                                              "list is incomplete."),
                               e.message());
    }
    received.allLevels().setSorting(GridLevel::SortingOn);
    received.setRedraw(true);
    return listed;
}

// The presence of the cell decides, not its value; setshipping writes it when it creates the row.
bool isShipping(const Grid& list, int row)
{
    return list.hasValue(row, QStringLiteral("Shipping"));
}

bool isRemoved(const Grid& list, int row)
{
    return list.filterValue(row) == Removed;
}

int shippingRow(const Grid& list)
{
    for (int row = 0; row < list.rowCount(); ++row)
        if (isShipping(list, row))
            return row;
    return -1;
}

// Creates the Shipping row when there is none, and otherwise only changes its amount. `sent`
// therefore has an effect only at creation, where it decides whether the charge can be typed.
void setshipping(Grid& list, Db::Currency amount, bool sent)
{
    int row = shippingRow(list);
    if (row < 0) {
        const QString name = QStringLiteral("Shipping");
        GridLevel& level = list.allLevels();
        const GridLevel::Sorting sorting = level.sorting();
        level.setSorting(GridLevel::SortingOff);
        row = list.addRow(name);
        const int id = list.rowId(row);
        list.setValue(row, QStringLiteral("name"), name);
        list.setValue(row, QStringLiteral("Shipping"), true);
        list.setValue(row, QStringLiteral("name_sizeorder"), kPoShippingSort);
        // Set on single cells, because these columns can be edited on the item lines. Here the
        // Total is the typed cell instead.
        list.cell(row, Cost).style().edit.start = GridEditSettings::Never;
        list.cell(row, Qty).style().edit.start = GridEditSettings::Never;
        GridStyle& total = list.cell(row, Total).style();
        total.edit.kind = GridEditSettings::Text;
        total.edit.start = sent ? GridEditSettings::Never : GridEditSettings::CurrentCell;
        level.setSorting(sorting);
        // Restoring the sorting may have moved the row, and the amount still has to be written to
        // it.
        row = list.rowOfId(id);
    }
    list.setValue(row, QStringLiteral("Total"), QVariant::fromValue(amount));
}

// A list without a Shipping row has a charge of zero.
Db::Currency getshipping(const Grid& list)
{
    const int row = shippingRow(list);
    return row < 0 ? Db::Currency() : moneyOf(list.value(row, QStringLiteral("Total")));
}

Db::Currency moneyOf(const QVariant& value)
{
    return Stock::cellmoney(value);
}

// The shipping charge is included, as it sits in the Total cell like the lines' amounts. Lines of
// 10.00 and 20.00 with a charge of 5.00 make 35.00, and a removed line of 8.00 adds nothing.
Db::Currency ordertotal(const Grid& list)
{
    Db::Currency total;
    for (int row = 0; row < list.rowCount(); ++row)
        if (!isRemoved(list, row))
            total += moneyOf(list.value(row, QStringLiteral("Total")));
    return total;
}

// The Shipping row and hidden removed lines do not make an order.
bool hasItemLine(const Grid& list)
{
    for (int row = 0; row < list.rowCount(); ++row)
        if (!isShipping(list, row) && !isRemoved(list, row))
            return true;
    return false;
}

// Takes a value just typed into the order grid, and is also called by setQty; a row out of range
// is ignored.
void lineEdited(Grid& list, int row, int column)
{
    if (row < 0 || row >= list.rowCount())
        return;
    // A typed Total is the shipping charge. It returns before retotalRow, which would overwrite
    // the charge with Cost × Qty, and that row has neither.
    if (column == Total) {
        TypedCells::take(list, row, kPoShippingCells);
        return;
    }
    if (column == Cost)
        TypedCells::take(list, row, kPoCostCells);
    else if (column == Qty)
        TypedCells::take(list, row, kPoQtyCells);
    // Also runs when the typed value was refused, so the Total never goes on showing the product
    // of an earlier number.
    retotalRow(list, row);
}

void setQty(Grid& list, int row, qint64 qty)
{
    // As if typed, so that a cell shown refused before shows the number now.
    list.setValue(row, QStringLiteral("Qty"), QString::number(qty));
    lineEdited(list, row, Qty);
}

// Unlike lineEdited, this leaves the Total alone: it is made from Qty, not from the count
// received.
void receivedEdited(Grid& received, int row)
{
    if (row >= 0 && row < received.rowCount())
        TypedCells::take(received, row, kPoRcvdCells);
}

// Written as text first, then taken by the same path as a typed count, which is how a scan counts
// up a line.
void setReceived(Grid& received, int row, qint64 count)
{
    received.setValue(row, QStringLiteral("count"), QString::number(count));
    receivedEdited(received, row);
}

bool typedCellsReadableOrSay(Grid& list)
{
    return TypedCells::readableOrSay(list, {kPoCostCells, kPoShippingCells, kPoQtyCells});
}

bool receivedCellsReadableOrSay(Grid& received)
{
    return TypedCells::readableOrSay(received, {kPoRcvdCells});
}

// What happens to a selected line depends on its kind: the Shipping row stays with a charge of
// zero, a stored line is hidden and marked Removed so that the save learns of it, and a line never
// stored simply goes.
void removeSelected(Grid& list)
{
    list.setRedraw(false);
    // Collected up front, because hiding and removing lines changes the row numbers and may change
    // the selection.
    QList<int> ids;
    for (int i = 0; i < list.selectedCount(); ++i)
        ids << list.rowId(list.selectedRow(i));
    for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
        const int row = list.rowOfId(*it);
        if (row < 0)
            continue;
        if (isShipping(list, row))
            list.setValue(row, QStringLiteral("Total"), QVariant::fromValue(Db::Currency()));
        else if (!list.text(row, QStringLiteral("k")).isEmpty())
            list.setFilterValue(row, Removed);
        else
            list.removeRow(row);
    }
    list.setRedraw(true);
}

// Checks each item line, removed ones included, against the chosen supplier.
void markAgainstCatalogue(Grid& list, const QString& supplierKey)
{
    list.setRedraw(false);
    for (int row = 0; row < list.rowCount(); ++row) {
        if (isShipping(list, row))
            continue;
        if (!Stock::setsuppliercost(supplierKey, list, row, false)) {
            GridStyle& look = list.rowStyle(row);
            look.textColour = kPoLinesRed;
            look.selectedTextColour = kPoLinesRed;
            // Takes the place of the truck when the line had one.
            look.picture = IconTheme::icon(QStringLiteral("exclamation"));
        }
    }
    list.setRedraw(true);
}

// Removed lines are included with their flag set, while the shipping charge is left out and comes
// from getshipping. Lines added in the window have an empty key and no loaded values.
QList<PoLine> lineRecords(const Grid& list)
{
    QList<PoLine> lines;
    for (int row = 0; row < list.rowCount(); ++row) {
        if (isShipping(list, row))
            continue;
        lines.append({.key = list.text(row, QStringLiteral("k")),
                      .itemKey = list.text(row, QStringLiteral("id")),
                      .name = list.text(row, QStringLiteral("name")),
                      .size = list.text(row, QStringLiteral("Size")),
                      .qty = list.value(row, QStringLiteral("Qty")).toLongLong(),
                      .cost = moneyOf(list.value(row, QStringLiteral("Cost"))),
                      .removed = isRemoved(list, row),
                      .received = list.value(row, QStringLiteral("count")).toLongLong(),
                      .loadedQty = list.value(row, kPoLoadedQty),
                      .loadedCost = list.value(row, kPoLoadedCost)});
    }
    return lines;
}

// Takes every row whatever its filter value and passes that value on as the mark, so the receiver
// can tell the current delivery from the rest. On lines made by listoutstanding, qty is the amount
// that was still awaited, not the amount ordered.
QList<PoReceipt> receiptRecords(const Grid& list)
{
    QList<PoReceipt> receipts;
    for (int row = 0; row < list.rowCount(); ++row)
        receipts.append({.mark = list.filterValue(row),
                         .key = list.text(row, QStringLiteral("k")),
                         .itemKey = list.text(row, QStringLiteral("id")),
                         .name = list.text(row, QStringLiteral("name")),
                         .size = list.text(row, QStringLiteral("Size")),
                         .count = list.value(row, QStringLiteral("count")).toLongLong(),
                         .qty = list.value(row, QStringLiteral("Qty")).toLongLong(),
                         .cost = moneyOf(list.value(row, QStringLiteral("Cost")))});
    return receipts;
}

} // namespace Stock::PoLines
