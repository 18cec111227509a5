// The cells of a stock item row, the sizes of a family read through the window's cache, the
// family picture and the item look-ups.
#include "billing/cTax.h"
#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "stock/Stock.h"
#include "tests/stock/StockSchool.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

namespace {

// The result of fromString() is dereferenced unchecked, so the text has to be a valid amount.
Db::Currency money(const char* text)
{
    return *Db::Currency::fromString(QString::fromLatin1(text));
}

// Four decimals make rounding visible: an unrounded 10.005 reads 10.0050, while a price rounded to
// cents ends in two zeros.
QString amount(const QVariant& value)
{
    return value.value<Db::Currency>().toString(4);
}

} // namespace

// The rows are filled in a bare grid without a library window. A test sets the columns with
// makeColumns() before it adds rows, as the waiting orders are highlighted only in the wider list.
class StockRowsTest : public StockSchool
{
protected:
    // A grid with the stock library's six columns (the tree column and five keyed ones), or
    // the supplier list's five.
    void makeColumns(int count)
    {
        grid.topLevel().setColumnCount(count);
        grid.allLevels().setColumnCount(count);
    }
    // Adds a row without text and lets setitemrow() fill it from the fields, the row's own text
    // included. The number returned is what the checks use to read the cells.
    int row(const Stock::ItemFields& fields)
    {
        const int r = grid.addRow(QString());
        Stock::setitemrow(grid, r, fields);
        return r;
    }
    Grid grid;
};

TEST_F(StockRowsTest, PricesWithAndWithoutTaxAreRoundedToCentsHalfToEven)
{
    taxGroup(QStringLiteral("HQ.gst"), 0.1);
    makeColumns(6);
    struct Case
    {
        const char* name;
        QVariant taxgroup;
        bool inctax;
        const char* sell;
        const char* price;
        const char* extax;
    };
    // With 10 % included, 10.00 / 1.1 = 9.0909 gives 9.09 without tax. On top, 10.00 x 1.1 gives
    // 11.00. For 3.75 the price is 4.125, exactly between two cents, and goes to the even 4.12,
    // where rounding halves up would give 4.13. Without a tax group neither price is rounded.
    const Case cases[] = {
        {"no tax group: the sell price unrounded", {}, false, "10.005", "10.0050", "10.0050"},
        {"10 % included", QStringLiteral("HQ.gst"), true, "10.00", "10.0000", "9.0900"},
        {"10 % on top", QStringLiteral("HQ.gst"), false, "10.00", "11.0000", "10.0000"},
        {"a half cent rounds to the even cent", QStringLiteral("HQ.gst"), false, "3.75", "4.1200",
         "3.7500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int r = row({.k = QStringLiteral("HQ.1"),
                           .name = QStringLiteral("Gi"),
                           .defaultSell = money(c.sell),
                           .taxgroup = c.taxgroup,
                           .inctax = c.inctax,
                           .isstock = true});
        EXPECT_EQ(amount(grid.value(r, QStringLiteral("price"))), QString::fromLatin1(c.price));
        EXPECT_EQ(amount(grid.value(r, QStringLiteral("extax"))), QString::fromLatin1(c.extax));
        // The taxes cell is filled only for an item with a tax group; otherwise it has no value at
        // all.
        EXPECT_EQ(grid.hasValue(r, QStringLiteral("taxes")), c.taxgroup.isValid());
    }
}

TEST_F(StockRowsTest, KeysSortTextAndSupplierValuesAreWritten)
{
    makeColumns(6);
    db().execNative("insert into [external supplier items] (db, k, supplier, item, buy) values "
                    "('HQ', 'HQ.e1', 'HQ.s1', 'HQ.1', 4), ('HQ', 'HQ.e2', 'HQ.s2', 'HQ.1', 5)");
    const int r = row({.k = QStringLiteral("HQ.1"),
                       .name = QStringLiteral("Belt"),
                       .sizek = QStringLiteral("HQ.sz3"),
                       .size = QStringLiteral("3"),
                       .listorder = 3,
                       .defaultBuy = money("2.50"),
                       .extk = QStringLiteral("HQ.e1"),
                       .supplierCode = QStringLiteral("B-3"),
                       .isstock = true});
    EXPECT_EQ(grid.rowText(r), QStringLiteral("Belt"));
    EXPECT_EQ(grid.text(r, QStringLiteral("is")), QStringLiteral("StockItem"));
    EXPECT_EQ(grid.text(r, QStringLiteral("id")), QStringLiteral("HQ.1"));
    // The name, a blank and the 3 of the size. The item below has no size and keeps the blank, so
    // its text ends in one.
    EXPECT_EQ(grid.text(r, QStringLiteral("name_sizeorder")), QStringLiteral("Belt 3"));
    EXPECT_EQ(grid.text(r, QStringLiteral("sizek")), QStringLiteral("HQ.sz3"));
    EXPECT_EQ(amount(grid.value(r, QStringLiteral("defaultbuy"))), QStringLiteral("2.5000"));
    EXPECT_EQ(grid.text(r, QStringLiteral("catcode")), QStringLiteral("B-3"));
    // A bar stands before and after each key, so a search for a key with its bars finds whole keys
    // only. An item without suppliers has a single bar.
    EXPECT_EQ(grid.text(r, QStringLiteral("supplierList")), QStringLiteral("|HQ.s1|HQ.s2|"));

    const int single = row({.k = QStringLiteral("HQ.2"), .name = QStringLiteral("Bag")});
    EXPECT_EQ(grid.text(single, QStringLiteral("name_sizeorder")), QStringLiteral("Bag "));
    EXPECT_EQ(grid.text(single, QStringLiteral("supplierList")), QStringLiteral("|"));
}

TEST_F(StockRowsTest, StockFiguresAndTheWaitingOrdersHighlight)
{
    struct Case
    {
        const char* name;
        int columns;
        bool isstock;
        QVariant sizek;
        QVariant avail;
        QVariant backorder;
        bool hasQty;
        QString qty;
        bool bold;
        bool red;
    };
    const QColor red(255, 0, 0);
    // Waiting orders make the cell bold, and a size key makes it red as well. The fee has 2
    // waiting and is therefore bold, although its qty and orders cells stay without a value. Stock
    // on hand that is not known counts as 0 for a stock item.
    const Case cases[] = {
        {"a fee: no stock figures", 6, false, {}, 4, 2, false, {}, true, false},
        {"no stock record: none on hand",
         6,
         true,
         {},
         {},
         {},
         true,
         QStringLiteral("0"),
         false,
         false},
        {"a size members wait for: bold and red", 6, true, QStringLiteral("HQ.sz"), 3, 2, true,
         QStringLiteral("3"), true, true},
        {"a single item members wait for: bold",
         6,
         true,
         {},
         3,
         2,
         true,
         QStringLiteral("3"),
         true,
         false},
        {"a five-column list: no highlight", 5, true, QStringLiteral("HQ.sz"), 3, 2, true,
         QStringLiteral("3"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The grid is shared by the cases, so the row and look of the last one are removed before
        // the column count changes.
        grid.clear();
        makeColumns(c.columns);
        const int r = row({.k = QStringLiteral("HQ.1"),
                           .name = QStringLiteral("Gi"),
                           .sizek = c.sizek,
                           .avail = c.avail,
                           .backorder = c.backorder,
                           .isstock = c.isstock});
        EXPECT_EQ(grid.hasValue(r, QStringLiteral("qty")), c.hasQty);
        // The orders cell needs both a stock item and a known number of waiting orders; the fee
        // has only the number.
        EXPECT_EQ(grid.hasValue(r, QStringLiteral("orders")), c.isstock && c.backorder.isValid());
        EXPECT_EQ(grid.text(r, QStringLiteral("qty")), c.qty);
        if (c.columns > 5) {
            const Grid::CellView orders = grid.cellView(r, 5);
            EXPECT_EQ(orders.look.bold, c.bold);
            EXPECT_EQ(orders.look.textColour == red, c.red);
            // The colour for selected text is set too, so the red does not disappear when the row
            // is selected.
            EXPECT_EQ(orders.look.selectedTextColour == red, c.red);
        } else {
            for (int column = 0; column < c.columns; ++column)
                EXPECT_FALSE(grid.cellView(r, column).look.bold);
        }
    }
}

TEST_F(StockRowsTest, OneFamilyIsReadOnceAndAlternatingFamiliesAreReadAgain)
{
    const int id = folder(QStringLiteral("Uniforms"));
    family(QStringLiteral("HQ.gi"), QStringLiteral("Gi"), id, {"2", "0", "1"});
    family(QStringLiteral("HQ.tk"), QStringLiteral("Tobok's"), id, {"3", "4"});
    makeColumns(6);
    // A family row holds the id of its folder, not an item's key, together with the family's name.
    // The size rows below it stay empty until fillsizerow() fills them.
    const auto familyRow = [&](const QString& name) {
        const int r = grid.addRow(name);
        grid.setValue(r, QStringLiteral("id"), id);
        grid.setValue(r, QStringLiteral("name"), name);
        return r;
    };
    // Rows in list order, so that no row number moves once taken.
    const int gi = familyRow(QStringLiteral("Gi"));
    std::vector<int> giSizes;
    for (int i = 0; i < 3; ++i)
        giSizes.push_back(grid.addChildRow(gi, QString()));
    const int tk = familyRow(QStringLiteral("Tobok's"));
    const int tkFirst = grid.addChildRow(tk, QString());
    const int tkSecond = grid.addChildRow(tk, QString());

    Stock::SizeCache cache;
    {
        StatementCounter reads(db(), QStringLiteral("from [item types and sizes] where"));
        for (int i = 0; i < 3; ++i)
            Stock::fillsizerow(grid, cache, giSizes[size_t(i)], i, {});
        EXPECT_EQ(reads.count(), 1);
    }
    // In the order of the size scale, whatever order the sizes were saved in.
    EXPECT_EQ(grid.text(giSizes[0], QStringLiteral("size")), QStringLiteral("0"));
    EXPECT_EQ(grid.text(giSizes[1], QStringLiteral("size")), QStringLiteral("1"));
    EXPECT_EQ(grid.text(giSizes[2], QStringLiteral("size")), QStringLiteral("2"));
    // The row shows size 0, which was saved second and so has the key ending in 2. Key and size
    // have to come from the same record.
    EXPECT_EQ(grid.text(giSizes[0], QStringLiteral("id")), QStringLiteral("HQ.gi.2"));

    StatementCounter reads(db(), QStringLiteral("from [item types and sizes] where"));
    // The cache holds one family at a time. It still has Gi, so Tobok's is read, then Gi again,
    // then Tobok's once more: three fills and three reads, where three fills of one family took a
    // single read.
    Stock::fillsizerow(grid, cache, tkFirst, 0, {});
    Stock::fillsizerow(grid, cache, giSizes[0], 0, {});
    Stock::fillsizerow(grid, cache, tkSecond, 1, {});
    EXPECT_EQ(reads.count(), 3);
    // The apostrophe in the family's name reads like any other.
    EXPECT_EQ(grid.text(tkFirst, QStringLiteral("size")), QStringLiteral("3"));
    EXPECT_EQ(grid.text(tkSecond, QStringLiteral("size")), QStringLiteral("4"));
    EXPECT_EQ(grid.text(tkSecond, QStringLiteral("name")), QStringLiteral("Tobok's"));
}

TEST_F(StockRowsTest, TheFamilyPictureIsDecodedWithoutWritingAFile)
{
    makeColumns(6);
    QImage square(16, 16, QImage::Format_ARGB32);
    square.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    square.save(&buffer, "PNG");
    db().execNative("create temp table icons (ficon blob)");
    // Three records, one for each thing the field can hold: a picture, nothing, and bytes that are
    // no picture.
    db().execNative("insert into icons values (?), (null), (?)",
                    {png, QByteArray("not a picture")});
    const auto records = db().openNative("select ficon from icons");
    const QStringList before = QDir(homePath()).entryList(QDir::Files);

    const int pictured = grid.addRow(QStringLiteral("Gi"));
    // The picture comes from the record the set stands on, so moveNext() has to keep step with the
    // rows added.
    Stock::loadstockicon(grid, pictured, *records, QStringLiteral("ficon"));
    records->moveNext();
    const int none = grid.addRow(QStringLiteral("Bag"));
    Stock::loadstockicon(grid, none, *records, QStringLiteral("ficon"));
    records->moveNext();
    const int broken = grid.addRow(QStringLiteral("Pad"));
    Stock::loadstockicon(grid, broken, *records, QStringLiteral("ficon"));

    // A pixel from the middle is compared, which shows that the stored picture itself was decoded
    // and not just that some icon was set.
    EXPECT_EQ(grid.cellView(pictured, 1).picture.pixmap(16, 16).toImage().pixelColor(8, 8),
              QColor(Qt::blue));
    EXPECT_TRUE(grid.cellView(none, 1).picture.isNull());
    EXPECT_TRUE(grid.cellView(broken, 1).picture.isNull());
    // The list of files in the home folder is the same before and after, so none was left behind
    // there.
    EXPECT_EQ(QDir(homePath()).entryList(QDir::Files), before);
    db().execNative("drop table icons");
}

TEST_F(StockRowsTest, DefaultBuyAndSuppliersOfAnItem)
{
    item({.k = QStringLiteral("HQ.priced"), .name = QStringLiteral("Gi"), .buy = 12.5});
    item({.k = QStringLiteral("HQ.unpriced"), .name = QStringLiteral("Bag")});
    // The second supplier's record carries a deletion date, so the list expected below names only
    // HQ.s1.
    db().execNative("insert into [external supplier items] (db, k, supplier, item, buy, deleted) "
                    "values ('HQ', 'HQ.e1', 'HQ.s1', 'HQ.priced', 4, null), "
                    "('HQ', 'HQ.e2', 'HQ.s2', 'HQ.priced', 4, 45000)");
    EXPECT_EQ(Stock::getdefaultbuy(QStringLiteral("HQ.priced")), money("12.50"));
    // An item without a price and a key that does not exist both give a zero amount, so a caller
    // cannot tell them apart by the result.
    EXPECT_EQ(Stock::getdefaultbuy(QStringLiteral("HQ.unpriced")), Db::Currency());
    EXPECT_EQ(Stock::getdefaultbuy(QStringLiteral("HQ.missing")), Db::Currency());
    EXPECT_EQ(Stock::getitemsuppliers(QStringLiteral("HQ.priced")), QStringLiteral("|HQ.s1|"));
    EXPECT_EQ(Stock::getitemsuppliers(QStringLiteral("HQ.unpriced")), QStringLiteral("|"));
}
