/*
 * Fills a list with purchase orders, one parent row each, and loads an order's items as child rows
 * when it is first expanded. polist_init lays out the columns and sort keys that both levels
 * share, so it has to run before the other two. polist_fill marks each order that has items as
 * having children to load, and poitems_expand acts on that mark with one query per order. A
 * database error while reading keeps the rows already finished and puts a notice on the list.
 */
#include "stock/ui/PurchaseOrderList.h"

#include "core/DBCalls.h"
#include "lists/IconTheme.h"
#include "lists/ui/ColumnFit.h"
#include "lists/ui/ListCode.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Currency.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ListNotice.h"
#include "platform/grid/ui/GridView.h"
#include "stock/StockLog.h"

namespace Stock {
namespace {

const QColor kRed(255, 0, 0);
const QColor kLightBlue(102, 102, 255);

// The numbers must follow the order of the defs table in polist_init, because polist_fill styles
// cells by number but sets their values by key. kColumns counts the unnamed column 0 as well.
enum Column
{
    kOrderOrItem = 1,
    kSize = 2,
    kCost = 3,
    kQty = 4,
    kTotal = 5,
    kReceived = 6,
    kSent = 7,
    kColumns = 8
};

Db::Currency amountOr0(const Db::Recordset& order, const char* field)
{
    return order.currencyValue(QString::fromLatin1(field));
}

// Sets the selected colour too, so a red or blue cell keeps its colour while its row is selected.
void colour(GridStyle& look, const QColor& colour)
{
    look.textColour = colour;
    look.selectedTextColour = colour;
}

} // namespace

void polist_init(Grid& list)
{
    // The orders and the items under them share the columns, as the stock library's levels do.
    ListCode::listStyle(list, false, true);
    list.clear();
    GridLevel& level = list.allLevels();
    level.setColumnCount(kColumns);
    level.setColumnWidth(0, 500);
    struct Def
    {
        const char* caption;
        const char* key;
        int width;
        int alignment;
        const char* format;
    };
    const Def defs[] = {
        {"Order # / Item", "id", 2500, 2, ""},     {"Size", "size", 700, 5, ""},
        {"Cost", "price", 900, 8, "*Currency*"},   {"Qty", "qty", 700, 5, ""},
        {"Total", "total", 1000, 8, "*Currency*"}, {"Rcvd", "count", 700, 5, ""},
        {"Sent", "sent", 1100, 2, "*Short Date*"},
    };
    int column = 0;
    for (const Def& def : defs) {
        const int c = ListCode::nextCol(column);
        ListCode::addKeyCol(level, c, QString::fromLatin1(def.caption),
                            QString::fromLatin1(def.key), def.width, def.alignment);
        // The house helper leaves column 1 to be addressed by its index; here it has its key.
        level.column(c).setKey(QString::fromLatin1(def.key));
        if (*def.format)
            level.column(c).style().format = QString::fromLatin1(def.format);
    }
    level.clearSortKeys();
    // Status ranks first: unsent orders (1), then sent and open ones (2), then closed ones (3),
    // each group with the latest sent date on top. The sizeorder key is filled on item rows only
    // and puts the items under an order in sequence.
    level.setSortKey(0, QStringLiteral("status"));
    level.setSortKey(1, QStringLiteral("sent"));
    level.setSortOrder(1, GridLevel::Descending);
    level.setSortKey(2, QStringLiteral("name"));
    level.setSortKey(3, QStringLiteral("sizeorder"));
    level.setSorting(GridLevel::SortingOn);
}

void polist_fill(Grid& list, Db::Recordset& orders, ListCode::FitRoom room)
{
    list.setRedraw(false);
    GridLevel& all = list.allLevels();
    // Sorting stays off while rows are added, so the index from addRow keeps pointing at the row
    // being filled.
    all.setSorting(GridLevel::SortingOff);
    list.clear();
    int halfMade = -1; // a row whose record failed part way is not left looking whole
    try {
        // A recordset that arrives at its end gives an empty list even if it holds records, so it
        // must not come in already read through.
        if (!orders.eof())
            orders.moveFirst();
        for (; !orders.eof(); orders.moveNext()) {
            const QString number = orders.textOr(QStringLiteral("PO"), {});
            const int row = list.addRow(number);
            // Kept as a row id, which the catch turns back into an index; -1 means the last row
            // was finished.
            halfMade = list.rowId(row);
            list.setValue(row, QStringLiteral("k"), orders.value(QStringLiteral("k")));
            list.setValue(row, QStringLiteral("is"), QStringLiteral("PURCHORDER"));
            list.setValue(row, QStringLiteral("id"), number);

            const bool closed = orders.boolValue(QStringLiteral("closed"));
            const Db::Currency goods = amountOr0(orders, "tbuy") + amountOr0(orders, "shipping");
            const Db::Currency owing = goods - amountOr0(orders, "tpay");
            // An open order shows what is still owed, or its full price once nothing is. With tbuy
            // 200, shipping 15 and tpay 50 the cell shows 165; with tpay 215 it shows 215. A
            // closed order shows what was paid, or a blank when tpay is null.
            if (!closed)
                list.setValue(row, QStringLiteral("total"),
                              QVariant::fromValue(owing > Db::Currency() ? owing : goods));
            else if (orders.isNull(QStringLiteral("tpay")))
                list.clearValue(row, QStringLiteral("total"));
            else
                list.setValue(row, QStringLiteral("total"),
                              QVariant::fromValue(amountOr0(orders, "tpay")));
            const QVariant sent = orders.isNull(QStringLiteral("order date"))
                                      ? QVariant()
                                      : QVariant(orders.dateValue(QStringLiteral("order date")));
            list.setValue(row, QStringLiteral("sent"), sent);

            GridStyle& number_ = list.cell(row, kOrderOrItem).style();
            number_.bold = true;
            // The missing date is tested before closed, so an order without one counts as unsent
            // (status 1) even if its closed field is set.
            if (!sent.isValid()) {
                list.setValue(row, QStringLiteral("status"), 1);
                number_.picture = IconTheme::icon(QStringLiteral("clipboard"));
                colour(number_, kRed);
            } else if (!closed) {
                // The red marks the figure as a debt: a fully paid open order shows its price in
                // the same cell in the ordinary look.
                if (owing > Db::Currency()) {
                    GridStyle& total = list.cell(row, kTotal).style();
                    total.bold = true;
                    colour(total, kRed);
                }
                list.setValue(row, QStringLiteral("status"), 2);
                colour(number_, kLightBlue);
                number_.picture = IconTheme::icon(QStringLiteral("truck"));
            } else {
                list.setValue(row, QStringLiteral("status"), 3);
            }
            // Locked cell by cell because the item rows share these columns, and a setting on the
            // level would reach them too.
            for (const int column : {int(kCost), int(kQty), int(kReceived)})
                list.cell(row, column).style().edit.start = GridEditSettings::Never;
            // Reads the size in effect before the row gets its own, so 8 becomes 10; a size of 0
            // or less counts as 9 and becomes 11.
            const double size = list.cellView(row, kOrderOrItem).look.fontSize;
            list.rowStyle(row).fontSize = (size > 0 ? size : 9.0) + 2;
            // Only a mark: the items are not read here, so the fill needs no query per order.
            if (orders.longValue(QStringLiteral("itemcount")) > 0)
                list.setChildState(row, Grid::ChildrenToLoad);
            halfMade = -1;
        }
        ListNotice::complete(list);
    } catch (const talvora::Error& e) {
        // The orders listed so far stay.
        if (halfMade >= 0)
            list.removeRow(list.rowOfId(halfMade));
        ListNotice::incomplete(
            list, lcStock(),
            QStringLiteral("Not all the purchase orders could be read; the list is incomplete."),
            e.message());
    }
    // Stands after the catch, so sorting and redrawing come back on after a failed read as well as
    // a full one.
    all.setSorting(GridLevel::SortingOn);
    list.setRedraw(true);
    // Numbers, totals and sent dates whole.
    if (GridView* view = GridView::viewOf(list))
        ListCode::fitshowncolumns(*view, nullptr, room);
}

void poitems_expand(Grid& list, int row)
{
    if (list.childState(row) != Grid::ChildrenToLoad)
        return;
    // Cleared before the query, so expanding the order again does not list its items twice. A
    // failed load is not tried again by expanding; polist_fill sets the mark anew when it rebuilds
    // the list.
    list.setChildState(row, Grid::NoChildrenToLoad);
    GridLevel& all = list.allLevels();
    all.setSorting(GridLevel::SortingOff);
    try {
        const auto lines = DBCalls::gConn().openRecordset(
            QStringLiteral("select * from [PO - Report] where k=? and qty>0 order by "
                           "name,listorder"),
            {list.text(row, QStringLiteral("k"))});
        for (; !lines->eof(); lines->moveNext()) {
            const QString name = lines->textOr(QStringLiteral("name"), {});
            const int item = list.addChildRow(row, name);
            const Db::Currency cost = lines->currencyValue(QStringLiteral("cost"));
            const qint64 qty = lines->longValue(QStringLiteral("qty"));
            list.setValue(item, QStringLiteral("id"), name);
            list.setValue(item, QStringLiteral("is"), QStringLiteral("StockItem"));
            list.setValue(item, QStringLiteral("Size"), lines->value(QStringLiteral("size")));
            list.setValue(item, QStringLiteral("price"), QVariant::fromValue(cost));
            list.setValue(item, QStringLiteral("Qty"), qty);
            // Worked out here rather than read from the record: a cost of 2.50 and a qty of 12
            // give 30.00.
            list.setValue(item, QStringLiteral("Total"), QVariant::fromValue(cost * qty));
            list.setValue(item, QStringLiteral("count"), lines->value(QStringLiteral("recvd")));
            // Item rows get no value under the "name" sort key, so the name leads this one:
            // "Gloves 1" and "Gloves 2" stay together, in listorder.
            list.setValue(item, QStringLiteral("sizeorder"),
                          name + QLatin1Char(' ') + lines->textOr(QStringLiteral("listorder"), {}));
        }
    } catch (const talvora::Error& e) {
        // The items read so far stay.
        ListNotice::incomplete(
            list, lcStock(),
            QStringLiteral("Not all the items of order %1 could be read; the list is incomplete.")
                .arg(list.text(row, QStringLiteral("id"))),
            e.message());
    }
    // Reached after a failure too, so the items that were read are still sorted.
    all.setSorting(GridLevel::SortingOn);
}

} // namespace Stock
