/*
 * Shows orders and payments as rows under a member. orderlist_init gives a level its columns,
 * orderlist_fillnode picks a query for the row being expanded, and orderlist_setrow turns one
 * record into values, pictures and colours. Values are stored by key while colours and pictures go
 * by column number, so the two must stay in step. orderlist_setrow also moves the records on, and
 * the loading loop relies on that.
 */
#include "billing/ui/OrderList.h"

#include "billing/Financials.h"
#include "billing/cTax.h"
#include "core/DBCalls.h"
#include "core/ui/BusyPointer.h"
#include "lists/IconTheme.h"
#include "lists/cformdefault.h"
#include "lists/mLocale.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/base/SkipLogged.h"
#include "platform/db/Connection.h"
#include "platform/db/Currency.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"

#include <QColor>
#include <memory>

namespace ListCode {
namespace {

const QColor kPaleYellow(255, 255, 176);
const QColor kPalePink(255, 236, 236);
const QColor kCancelledGrey(200, 200, 200);

// These numbers must match the order of kColumns, because orderlist_setrow paints cells by number
// but sets values by key. Column 0 is the hidden one, which makes ColumnCount 8.
enum Column
{
    Date = 1,
    Who,
    Desc,
    Detail,
    Price,
    Paid,
    Owing,
    ColumnCount
};

struct OrderColumn
{
    const char* caption;
    const char* key;
    int defaultWidth; // twips; 0 for none
    bool money;
};

const OrderColumn kColumns[] = {
    {"Date", "date", 1000, false},        {"Who", "who", 0, false},
    {"Description", "desc", 2000, false}, {"Detail", "detail", 0, false},
    {"Price", "price", 0, true},          {"Paid", "paid", 0, true},
    {"Owing", "owing", 0, true},
};

// A step of the column set-up that the level refuses is skipped: a list without its order
// columns' looks still lists the orders.
template <typename Step> void tryStep(Step&& step)
{
    skipLogged(lcBilling, "order list column set-up", step);
}

QVariant money(const Db::Recordset& records, const QString& field)
{
    // A value that is no amount gives an empty cell instead of a zero.
    const auto value = Db::Currency::fromVariant(records.value(field));
    return value ? QVariant::fromValue(*value) : QVariant();
}

void paintRow(Grid& grid, int row, const QColor& colour, int from, int to)
{
    // Both ends are included, so Date to Owing covers all seven visible columns.
    for (int column = from; column <= to; ++column)
        grid.cell(row, column).style().backColour = colour;
}

} // namespace

void orderlist_init(Grid& /*grid*/, GridLevel& level, bool showPaid, const cformdefault* defaults)
{
    const QList<qint32> widths = defaults ? defaults->colwidtharray() : QList<qint32>();
    tryStep([&] {
        level.setColumnCount(ColumnCount);
        level.column(0).setWidth(0);
        level.column(0).setVisible(false);
    });
    int counter = 0;
    for (const OrderColumn& def : kColumns) {
        const int column = nextCol(counter);
        // Each column is a step of its own: a refusal drops the rest of that column's set-up and
        // the next column still gets its turn. Price, column 5, takes stored width 15, which needs
        // a list of at least 16 widths.
        tryStep([&] {
            level.headerCell(column).setText(QString::fromLatin1(def.caption));
            setHeadColours(level, column);
            GridColumn& col = level.column(column);
            col.setKey(QString::fromLatin1(def.key));
            // Order columns keep their widths behind the window's own ten columns.
            if (column + 10 < widths.size())
                setColWidth(level, widths.at(column + 10), column, def.defaultWidth);
            if (def.money) {
                col.style().format = QStringLiteral("*Currency*");
                col.style().textAlignment = alignmentOf(8);
            }
            if (column == Desc || column == Price)
                col.style().pictureAlignment = alignmentOf(2);
            // Red and bold is the look of money still owed; orderlist_setrow turns it off cell by
            // cell for paid and cancelled orders.
            if (column == Owing) {
                col.style().textColour = QColor(Qt::red);
                col.style().selectedTextColour = QColor(Qt::red);
                col.style().bold = true;
            }
        });
    }
    // Done after the loop so that a stored width cannot bring the column back. The column itself
    // stays, so the column numbers still hold.
    if (!showPaid)
        tryStep([&] { level.column(Paid).setWidth(0); });
}

void orderlist_fillnode(Grid& grid, int row, bool monthMode, int month, int year,
                        const QString& art, const QString& gradingk)
{
    if (grid.childState(row) != Grid::ChildrenToLoad)
        return;
    BusyPointer busy;
    GridRedrawOff redrawOff(grid);
    // From here on a further call for this row returns at the check above, so the children are not
    // added twice.
    grid.setChildState(row, Grid::NoChildrenToLoad);

    QString sql;
    QVariantList params;
    QString keyfield = QStringLiteral("OrderItemk");
    const QString member = grid.text(row, QStringLiteral("k"));
    // A grading key wins over month mode in the choice of query, but monthMode is still passed on
    // to orderlist_setrow. The infotype condition keeps payments out, so these rows take the order
    // branch there.
    if (!gradingk.isEmpty()) {
        // The grading fees raised for that entry: their locationk holds the gradings row.
        sql = QStringLiteral("select * from MonthOrdersAndPayments where suppliercode='grading' "
                             "and artk=? and locationk=? and infotype=1");
        params = {art, gradingk};
        keyfield = QStringLiteral("orderitemk");
    } else if (monthMode && member.isEmpty()) {
        // The added names supply fields that orderlist_setrow reads by name, such as grade and
        // supplieritemk. The art plays no part in this query.
        sql = QStringLiteral(
            "SELECT MonthOrdersAndPaymentscombined.*, Null AS grade, "
            "MonthOrdersAndPaymentscombined.sik AS supplieritemk, Null AS artk "
            "From MonthOrdersAndPaymentscombined "
            "Where (((MonthOrdersAndPaymentscombined.[Membership Number]) Is Null)) and m=? and "
            "y=? ORDER BY MonthOrdersAndPaymentscombined.[Order Date] DESC");
        params = {month, year};
    } else if (monthMode) {
        sql = QStringLiteral("select * from MonthOrdersAndPayments where [studentk] = ? and "
                             "artk=? and m=? and y=?");
        // The values follow the order of the question marks: member, art, month, year.
        params = {member, art, month, year};
    } else {
        // A comparison with = does not match null in SQL, so rows without a member need their own
        // text and take no parameter.
        sql = member.isEmpty()
                  ? QStringLiteral("select * from ordersowingmoney where [studentk] is null")
                  : QStringLiteral("select * from ordersowingmoney where [studentk] = ?");
        if (!member.isEmpty())
            params = {member};
        keyfield = QStringLiteral("ordersowingmoney.Order Items.k");
    }
    const auto records = DBCalls::gConn().openRecordset(sql, params);

    GridLevel& level = grid.childLevel(row);
    // A new child has no sortdate or k until orderlist_setrow writes them, so sorting waits until
    // the rows are complete.
    level.setSorting(GridLevel::SortingOff);
    // There is no moveNext here because orderlist_setrow does it. A second one would skip every
    // other record, and without the one there the loop would not end.
    while (!records->eof()) {
        const int child = grid.addChildRow(row, records->value(0).toString());
        orderlist_setrow(grid, level, child, level.itemOfRow(child), monthMode, *records, keyfield);
    }
    // The sort uses the stored date value under sortdate, not the formatted text of the Date
    // column.
    level.setSortKey(0, QStringLiteral("sortdate"));
    level.setSortOrder(0, GridLevel::Descending);
    level.setSortKey(1, QStringLiteral("k"));
    level.setSortOrder(1, GridLevel::Descending);
    level.setSorting(GridLevel::SortingOn);
}

void orderlist_addrow(Grid& grid, GridLevel& level, int row, int levelrow, bool monthMode,
                      Db::Recordset& records, const QString& keyfield)
{
    // No row is added here: the row must already exist, and the call is passed on unchanged.
    orderlist_setrow(grid, level, row, levelrow, monthMode, records, keyfield);
}

// Needs a current record, since the fields are read before the end is checked. The common values
// come first, then the yellow ground, then what is particular to a payment or an order; later
// colours replace earlier ones, so the order of these steps matters. The level and level row are
// not used.
void orderlist_setrow(Grid& grid, GridLevel& /*level*/, int row, int /*levelrow*/, bool monthMode,
                      Db::Recordset& records, const QString& keyfield)
{
    // Keys without a column of their own, such as k, studentk and sortdate, are kept with the row
    // too.
    const auto set = [&](const char* key, const QVariant& value) {
        grid.setValue(row, QString::fromLatin1(key), value);
    };
    const auto field = [&](const char* name) { return records.value(QString::fromLatin1(name)); };

    set("k", records.value(keyfield));
    set("studentk", field("studentk"));
    set("membernumber", field("membership number"));
    set("firstname", field("given names"));
    set("lastname", field("surname"));
    set("grade", field("grade"));
    // The date is stored twice: as text in the user's format for reading, and as a date for
    // sorting, since formatted text need not sort by time. An invalid date leaves both empty.
    const QDateTime sortdate = records.dateValue(QStringLiteral("sortdate"));
    set("date", sortdate.isValid() ? mLocale::formatDate(sortdate.date()) : QString());
    set("sortdate", sortdate.isValid() ? QVariant(sortdate) : QVariant());
    set("who", field("given names"));
    set("type", field("type"));
    set("desc", field("desc"));
    set("detail", field("comment"));

    const bool cancelled = !records.isNull(QStringLiteral("cancelled"));
    const bool supplied = !records.isNull(QStringLiteral("supply Date"));
    GridStyle& desc = grid.cell(row, Desc).style();
    // The picture marks an order still to be handed over. A cancelled one that was not supplied
    // goes to the other branch and stores a null supply date.
    if (!cancelled && !supplied)
        desc.picture = IconTheme::icon(QStringLiteral("givestock"));
    else
        set("supplied", field("supply Date"));

    // The ground colour includes hidden column 0 and must come before the branches below, which
    // repaint single cells.
    paintRow(grid, row, kPaleYellow, 0, Owing);
    const QColor gridBack = grid.backColour();
    const int infotype = int(records.longValue(QStringLiteral("infotype")));
    // Kinds 2 and 3 are payments; any other number is handled as an order.
    if (infotype == 2 || infotype == 3) {
        set("is", QStringLiteral("Payment"));
        // Replaces the stock picture that a payment without a supply date may have been given
        // above.
        desc.picture = IconTheme::icon(QStringLiteral("money"));
        if (monthMode && !records.isNull(QStringLiteral("amount")))
            set("paid", money(records, QStringLiteral("amount")));
        grid.cell(row, Price).style().backColour = gridBack;
        grid.cell(row, Owing).style().backColour = gridBack;
        if (infotype == 3) {
            // Covers column 0 to Detail; together with Paid below, this leaves Price and Owing in
            // the grid's own colour.
            paintRow(grid, row, kPalePink, 0, Detail);
            grid.cell(row, Paid).style().backColour = kPalePink;
        }
    } else {
        set("is", QStringLiteral("Order"));
        desc.pictureAlignment = alignmentOf(8);
        set("price", money(records, QStringLiteral("buy")));
        // The row shares ownership of the tax object. When a row is written again for a record
        // without tax, the old object has to be cleared or it would stay with the new order.
        if (std::shared_ptr<const Billing::cTax> tax = Financials::ordertax(records))
            set("taxes", QVariant::fromValue(tax));
        else
            grid.clearValue(row, QStringLiteral("taxes"));

        const QString suppliercode = records.textOr(QStringLiteral("suppliercode"), QString());
        if (!records.isNull(QStringLiteral("suppliercode"))) {
            GridStyle& price = grid.cell(row, Price).style();
            price.pictureAlignment = alignmentOf(2);
            // Case does not matter here. Only contract items get schedk, which holds the supplier
            // item's key.
            if (suppliercode.compare(QLatin1String("contract"), Qt::CaseInsensitive) == 0) {
                price.picture = IconTheme::icon(QStringLiteral("schedcash"));
                set("schedk", field("supplieritemk"));
            }
        }

        GridStyle& owing = grid.cell(row, Owing).style();
        if (cancelled) {
            owing.pictureAlignment = alignmentOf(2);
            owing.picture = IconTheme::icon(QStringLiteral("delete"));
            // Black and not bold, so that the word Cancelled does not look like money owed.
            owing.textColour = QColor(Qt::black);
            owing.bold = false;
            paintRow(grid, row, kCancelledGrey, Date, Owing);
            set("owing", QStringLiteral("Cancelled"));
        } else {
            // A missing amount counts as 0. The test is on whole cents, so 0.004 shows Paid while
            // 0.01 stays a red amount; the amount stored is the unrounded one.
            const auto owed = Db::Currency::fromVariant(field("owing")).value_or(Db::Currency());
            if (!owed.roundCents().isZero()) {
                set("owing", QVariant::fromValue(owed));
            } else {
                owing.textColour = QColor(Qt::black);
                owing.selectedTextColour = QColor(Qt::black);
                owing.bold = false;
                set("owing", QStringLiteral("Paid"));
            }
        }
        grid.cell(row, Paid).style().backColour = gridBack;
    }
    if (!records.eof())
        records.moveNext();
}

} // namespace ListCode
