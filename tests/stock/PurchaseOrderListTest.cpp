// The purchase-order lists of the supplier windows, the supplier's sizes of a family, the
// supplier's cost on an order line, and the library rebuilt after an order was saved.
#include "stock/ui/PurchaseOrderList.h"

#include "core/ui/RecordWindows.h"
#include "core/ui/WindowKinds.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ListNotice.h"
#include "platform/grid/ui/GridView.h"
#include "stock/Stock.h"
#include "stock/ui/StockLists.h"
#include "stock/ui/frmStockLibrary.h"
#include "tests/stock/StockSchool.h"

#include <QVBoxLayout>
#include <memory>

namespace {

// Expected in three places: a highlighted total, the number of an unsent order, and the line
// colour that a found supplier price has to reset.
const QColor kRed(255, 0, 0);

// The supplier window as the stock rows see it: its key, and a list of the supplier's items.
class SupplierStandIn : public QWidget, public SupplierWindow
{
public:
    // The kind mark and the key are what let the code under test take this widget for a supplier's
    // window.
    explicit SupplierStandIn(QString key) : m_key(std::move(key))
    {
        WindowKinds::mark(this, SupplierKind);
        items = new GridView(this);
        items->setObjectName(QStringLiteral("tlstItems"));
        (new QVBoxLayout(this))->addWidget(items);
        // The number of columns matters: the catalogue test checks that a list of five columns
        // gets no highlight.
        items->grid().allLevels().setColumnCount(5);
    }
    // The supplier's key as given to the constructor. The catalogue test passes fillsizerow no
    // supplier key, so its supplier has to come from this window.
    QString reuseKey() const override { return m_key; }
    void set_supplier(const QString&) override {}
    GridView* items;

private:
    QString m_key;
};

} // namespace

class PurchaseOrderListTest : public StockSchool
{
protected:
    void SetUp() override
    {
        StockSchool::SetUp();
        // Sets up the grid before the first fill, since the fills and checks below depend on its
        // columns.
        Stock::polist_init(grid);
    }
    void TearDown() override
    {
        closeOpenWindows();
        StockSchool::TearDown();
    }
    // An order of the supplier; sent on `sent` (0: not sent).
    void order(const QString& key, const QString& supplier, double sent, bool closed,
               const QVariant& shipping = {})
    {
        // The order number is the key in capitals, so HQ.po is shown as HQ.PO. A `sent` of 0 is
        // stored as no date and not as day 0, which is how an unsent order is told apart.
        db().execNative("insert into [purch order] (db, k, PO, [ordered from], [order date], "
                        "closed, shipping) values ('HQ', ?, ?, ?, ?, ?, ?)",
                        {key, key.toUpper(), supplier, sent > 0 ? QVariant(sent) : QVariant(),
                         closed, shipping});
    }
    // The running number in the key lets an order hold the same item on several lines, as one test
    // below needs. A received line differs from an open one by its supply date.
    void line(const QString& order, const QString& item, int count, double buy,
              bool received = false)
    {
        db().execNative("insert into [PO - Items] (db, k, [order], [item type], [count], buy, "
                        "[supply date]) values ('HQ', ?, ?, ?, ?, ?, ?)",
                        {order + item + QString::number(++m_lines), order, item, count, buy,
                         received ? QVariant(45650) : QVariant()});
    }
    // Writes just the link between a payment and the order. A refunded link keeps its amount and
    // gets a date in the refunded column, so a sum that ignored that column would come out too
    // high.
    void paid(const QString& order, double amount, bool refunded = false)
    {
        db().execNative("insert into [payment link] (db, k, payment, [order], amount, refunded) "
                        "values ('HQ', ?, 'HQ.pay', ?, ?, ?)",
                        {order + QString::number(++m_lines), order, amount,
                         refunded ? QVariant(45651) : QVariant()});
    }
    void fill(const QString& where, const QVariantList& params = {})
    {
        // The condition is added to the statement as text, while its values are bound through
        // `params`. The records then go to polist_fill, the code under test.
        const auto orders = db().openRecordset(
            QStringLiteral("select * from [Supplier - PO summary] where ") + where, params);
        Stock::polist_fill(grid, *orders);
    }
    // Looks at top-level rows, so the item rows under an expanded order are passed over. Returns
    // -1 when the order is not listed. Row numbers do not outlast a refill, so callers look them
    // up again.
    int rowOf(const QString& key) const
    {
        for (int row = 0; row < grid.rowCount(); ++row)
            if (grid.rowDepth(row) == 0 && grid.text(row, QStringLiteral("k")) == key)
                return row;
        return -1;
    }

    Grid grid;
    // Shared by line() and paid(), which keeps their made-up keys apart.
    int m_lines = 0;
};

TEST_F(PurchaseOrderListTest, TheTotalAndStateOfEachOrder)
{
    // One order with at most one line, its payments, and what its row must show. An empty `total`
    // stands for a cell with no value, which is not the same as zero.
    struct Case
    {
        const char* name;
        double sent;
        bool closed;
        double tbuy; // one line of 1 at this cost; 0: no line
        QVariant shipping;
        QList<double> payments;
        QString total; // "" for none
        bool highlighted;
        int status;
        // The check below tests just whether a picture is there; the name tells the reader which
        // one is meant.
        QString picture;
        QColor number;
    };
    const QColor black(0, 0, 0);
    // An order not yet closed shows what is still owing: 100 + 10 shipping - 30 paid is 80, in
    // bold red. With 110 paid nothing is owing, and the total is a plain 110. A closed order shows
    // the sum of its payments, 60 + 20 = 80, or no value when there were none. The status is 1 for
    // unsent, 2 for sent and 3 for closed.
    const Case cases[] = {
        {"sent, owing",
         45600,
         false,
         100,
         10.0,
         {30},
         "80.0000",
         true,
         2,
         "truck",
         QColor(102, 102, 255)},
        {"sent, paid beyond",
         45600,
         false,
         100,
         10.0,
         {110},
         "110.0000",
         false,
         2,
         "truck",
         QColor(102, 102, 255)},
        {"sent, nothing known",
         45600,
         false,
         0,
         {},
         {},
         "0.0000",
         false,
         2,
         "truck",
         QColor(102, 102, 255)},
        {"closed: what was paid", 45600, true, 100, 10.0, {60, 20}, "80.0000", false, 3, "", black},
        {"closed, nothing paid", 45600, true, 100, {}, {}, "", false, 3, "", black},
        {"not sent", 0, false, 100, 10.0, {30}, "80.0000", false, 1, "clipboard", kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execNative("delete from [purch order]");
        order(QStringLiteral("HQ.po"), QStringLiteral("HQ.s"), c.sent, c.closed, c.shipping);
        if (c.tbuy > 0)
            line(QStringLiteral("HQ.po"), QStringLiteral("HQ.gi"), 1, c.tbuy);
        for (const double amount : c.payments)
            paid(QStringLiteral("HQ.po"), amount);
        // Were it counted, the first case would come to 110 - 30 - 500 = -420 instead of 80.
        paid(QStringLiteral("HQ.po"), 500, true); // given back: counts for nothing
        fill(QStringLiteral("[ordered from] = ?"), {QStringLiteral("HQ.s")});
        ASSERT_EQ(grid.rowCount(), 1);
        // Validity is checked first, to keep "closed, nothing paid", which has no value, apart
        // from "sent, nothing known", which shows 0.0000.
        const QVariant total = grid.value(0, QStringLiteral("total"));
        EXPECT_EQ(total.isValid() ? total.value<Db::Currency>().toString(4) : QString(), c.total);
        const Grid::CellView totalCell = grid.cellView(0, 5);
        EXPECT_EQ(totalCell.look.bold, c.highlighted);
        // Comparing both sides as booleans also fails a row that is red when it should not be.
        EXPECT_EQ(totalCell.look.textColour == kRed, c.highlighted);
        EXPECT_EQ(grid.value(0, QStringLiteral("status")).toInt(), c.status);
        const Grid::CellView number = grid.cellView(0, 1);
        EXPECT_EQ(number.text, QStringLiteral("HQ.PO"));
        EXPECT_TRUE(number.look.bold);
        EXPECT_EQ(number.look.textColour, c.number);
        EXPECT_EQ(number.picture.isNull(), c.picture.isEmpty());
        // The order itself is deleted at the top of the loop. Its lines and payments must go too,
        // or they would be added to the next case, which uses the same order key.
        db().execNative("delete from [PO - Items]");
        db().execNative("delete from [payment link]");
    }
}

TEST_F(PurchaseOrderListTest, UnsentComeFirstThenOpenOnesNewestFirstThenClosedOnes)
{
    // Added in an order that differs from the expected one, so that the result has to come from
    // the sort.
    order(QStringLiteral("HQ.closed"), QStringLiteral("HQ.s"), 45700, true);
    order(QStringLiteral("HQ.older"), QStringLiteral("HQ.s"), 45600, false);
    order(QStringLiteral("HQ.unsent"), QStringLiteral("HQ.s"), 0, false);
    order(QStringLiteral("HQ.newer"), QStringLiteral("HQ.s"), 45650, false);
    order(QStringLiteral("HQ.adjust"), QStringLiteral("Adjustment"), 45650, true);
    // The adjustment is left out by this condition and not by the sort.
    fill(QStringLiteral("[Ordered From]<>'Adjustment'"));
    grid.sortNow();
    QStringList keys;
    // topRow(i) gives the row standing at place i after the sort, which need not be row i.
    for (int i = 0; i < grid.topRowCount(); ++i)
        keys << grid.text(grid.topRow(i), QStringLiteral("k"));
    EXPECT_EQ(keys, (QStringList{"HQ.unsent", "HQ.newer", "HQ.older", "HQ.closed"}));
}

TEST_F(PurchaseOrderListTest, AFillThatStopsShortMarksTheListUntilAWholeFill)
{
    order(QStringLiteral("HQ.a"), QStringLiteral("HQ.s"), 45600, false);
    order(QStringLiteral("HQ.b"), QStringLiteral("HQ.s"), 45600, false);
    // A text where a day number belongs makes this one order unreadable. The fill must then leave
    // it out and say so, not pass for complete.
    db().execNative("update [purch order] set [order date] = 'a day' where k = 'HQ.b'");
    fill(QStringLiteral("[ordered from] = ?"), {QStringLiteral("HQ.s")});
    EXPECT_EQ(rowOf(QStringLiteral("HQ.b")), -1);
    EXPECT_EQ(ListNotice::text(grid),
              QStringLiteral("Not all the purchase orders could be read; the list is incomplete."));

    db().execNative("update [purch order] set [order date] = 45600 where k = 'HQ.b'");
    // The same grid is filled again. A whole fill has to take the notice away, or the list would
    // go on calling itself incomplete.
    fill(QStringLiteral("[ordered from] = ?"), {QStringLiteral("HQ.s")});
    EXPECT_NE(rowOf(QStringLiteral("HQ.b")), -1);
    EXPECT_EQ(ListNotice::text(grid), QString());
}

TEST_F(PurchaseOrderListTest, AnOrdersItemsAreReadOnItsFirstExpansionOnly)
{
    // The size names run against the keys: HQ.gi.1 is size 2 and HQ.gi.2 is size 1. Sorting by
    // size and sorting by key therefore give different results.
    family(QStringLiteral("HQ.gi"), QStringLiteral("Gi"), 1, {"2", "1"});
    order(QStringLiteral("HQ.full"), QStringLiteral("HQ.s"), 45600, false);
    line(QStringLiteral("HQ.full"), QStringLiteral("HQ.gi.1"), 3, 20);
    line(QStringLiteral("HQ.full"), QStringLiteral("HQ.gi.2"), 2, 15);
    // The same item again, but received. It must not add a row of its own or raise the quantity
    // still to come.
    line(QStringLiteral("HQ.full"), QStringLiteral("HQ.gi.1"), 1, 20, true);
    order(QStringLiteral("HQ.empty"), QStringLiteral("HQ.s"), 45600, false);
    order(QStringLiteral("HQ.received"), QStringLiteral("HQ.s"), 45600, true);
    line(QStringLiteral("HQ.received"), QStringLiteral("HQ.gi.1"), 4, 0, true);
    fill(QStringLiteral("[ordered from] = ?"), {QStringLiteral("HQ.s")});

    // Asked before any expansion: neither an order without lines nor the closed one, received at
    // no cost, offers anything to expand.
    EXPECT_FALSE(grid.hasChildrenToShow(rowOf(QStringLiteral("HQ.empty"))));
    EXPECT_FALSE(grid.hasChildrenToShow(rowOf(QStringLiteral("HQ.received"))));

    // Counts the statements containing this text from here on, so it has to exist before the first
    // expansion.
    StatementCounter reads(db(), QStringLiteral("from [PO - Report] where"));
    Stock::poitems_expand(grid, rowOf(QStringLiteral("HQ.full")));
    // The second call must be answered from the rows already there. The row is looked up again and
    // not kept from the first call.
    Stock::poitems_expand(grid, rowOf(QStringLiteral("HQ.full")));
    EXPECT_EQ(reads.count(), 1);
    const int full = rowOf(QStringLiteral("HQ.full"));
    ASSERT_EQ(grid.childCount(full), 2);
    QStringList items;
    for (int i = 0; i < 2; ++i) {
        const int item = grid.childRow(full, i);
        items << QStringList{grid.text(item, QStringLiteral("id")),
                             grid.text(item, QStringLiteral("size")),
                             grid.value(item, QStringLiteral("price"))
                                 .value<Db::Currency>()
                                 .toString(2),
                             grid.text(item, QStringLiteral("qty")),
                             grid.value(item, QStringLiteral("total"))
                                 .value<Db::Currency>()
                                 .toString(2),
                             grid.text(item, QStringLiteral("count"))}
                     .join(u'|');
    }
    // Three lines give two rows, by size. For size 2 the 3 open pieces at 20.00 make 60.00, and
    // the received piece appears just in the last field, the count.
    EXPECT_EQ(items, (QStringList{"Gi|1|15.00|2|30.00|0", "Gi|2|20.00|3|60.00|1"}));

    // Filling the list again discards the item rows, so the next expansion must go back to the
    // database.
    fill(QStringLiteral("[ordered from] = ?"), {QStringLiteral("HQ.s")});
    Stock::poitems_expand(grid, rowOf(QStringLiteral("HQ.full")));
    EXPECT_EQ(reads.count(), 2) << "a refill reads again";
}

TEST_F(PurchaseOrderListTest, ASavedOrderRebuildsAnOpenLibraryAndNeverLoadsAClosedOne)
{
    {
        // With no library open, the update returns 0 and must not run the costly rebuild query.
        // The inner block ends this counter before the library is opened.
        StatementCounter rebuilds(db(), QStringLiteral("select * from [item folder count]"));
        EXPECT_EQ(Stock::updatehierarchyall(), 0);
        EXPECT_EQ(rebuilds.count(), 0);
    }
    frmStockLibrary library;
    library.show();
    // Created after the library is shown, so that the query run by its own loading is not counted.
    StatementCounter rebuilds(db(), QStringLiteral("select * from [item folder count]"));
    EXPECT_EQ(Stock::updatehierarchyall(), 1);
    EXPECT_EQ(rebuilds.count(), 1);
}

TEST_F(PurchaseOrderListTest, ASuppliersWindowListsItsCatalogueAndPricesOrderLines)
{
    family(QStringLiteral("HQ.gi"), QStringLiteral("Gi"), 1, {"1", "2"});
    // Size 2 is sold by two suppliers, at 22 and at 30. A lookup by item alone could pick the
    // wrong one; the checks expect the price and code of HQ.s.
    db().execNative("insert into [external supplier items] (db, k, supplier, item, buy, "
                    "[supplier code]) values ('HQ', 'HQ.e1', 'HQ.s', 'HQ.gi.1', 21, 'G-1'), "
                    "('HQ', 'HQ.e2', 'HQ.s', 'HQ.gi.2', 22, 'G-2'), "
                    "('HQ', 'HQ.e3', 'HQ.t', 'HQ.gi.2', 30, 'T-2')");
    SupplierStandIn supplier(QStringLiteral("HQ.s"));
    Grid& items = supplier.items->grid();
    const int family = items.addRow(QStringLiteral("Gi"));
    items.setValue(family, QStringLiteral("id"), 1);
    items.setValue(family, QStringLiteral("name"), QStringLiteral("Gi"));
    // The size rows start empty. fillsizerow has to fill them from the family row above and the
    // position of the size.
    const int first = items.addChildRow(family, QString());
    const int second = items.addChildRow(family, QString());
    // Both calls share the one cache, as the sizes belong to the same family.
    Stock::SizeCache cache;
    Stock::fillsizerow(*supplier.items, cache, first, 0);
    Stock::fillsizerow(*supplier.items, cache, second, 1);
    EXPECT_EQ(items.text(first, QStringLiteral("id")), QStringLiteral("HQ.gi.1"));
    EXPECT_EQ(items.text(first, QStringLiteral("extk")), QStringLiteral("HQ.e1"));
    EXPECT_EQ(items.text(second, QStringLiteral("catcode")), QStringLiteral("G-2"));
    EXPECT_EQ(items.value(second, QStringLiteral("price")).value<Db::Currency>().toString(2),
              QStringLiteral("22.00"));
    EXPECT_FALSE(items.cellView(second, 4).look.bold) << "no highlight in a five-column list";

    // A plain grid outside any window: setsuppliercost is told the supplier by key and needs no
    // supplier window.
    Grid lines;
    lines.allLevels().setColumnCount(6);
    const int listed = lines.addRow(QStringLiteral("Gi"));
    lines.setValue(listed, QStringLiteral("id"), QStringLiteral("HQ.gi.2"));
    lines.setValue(listed, QStringLiteral("qty"), 3);
    // Coloured beforehand, so that the black checked below shows that a found price clears the
    // mark.
    lines.rowStyle(listed).textColour = kRed;
    const int unlisted = lines.addRow(QStringLiteral("Bag"));
    lines.setValue(unlisted, QStringLiteral("id"), QStringLiteral("HQ.bag"));
    // Left over from before. When the supplier does not list the item, this code must be emptied
    // while the cost of 9 stays.
    lines.setValue(unlisted, QStringLiteral("code"), QStringLiteral("old"));
    lines.setValue(unlisted, QStringLiteral("cost"), 9);
    // Returns true when the supplier lists the item. It then writes cost, code and supplier item
    // key and works out the total: 3 x 22.00 = 66.00.
    EXPECT_TRUE(Stock::setsuppliercost(QStringLiteral("HQ.s"), lines, listed, true));
    EXPECT_EQ(lines.value(listed, QStringLiteral("cost")).value<Db::Currency>().toString(2),
              QStringLiteral("22.00"));
    EXPECT_EQ(lines.text(listed, QStringLiteral("code")), QStringLiteral("G-2"));
    EXPECT_EQ(lines.text(listed, QStringLiteral("supplieritemk")), QStringLiteral("HQ.e2"));
    EXPECT_EQ(lines.value(listed, QStringLiteral("total")).value<Db::Currency>().toString(2),
              QStringLiteral("66.00"));
    EXPECT_EQ(lines.cellView(listed, 0).look.textColour, QColor(0, 0, 0));
    EXPECT_FALSE(Stock::setsuppliercost(QStringLiteral("HQ.s"), lines, unlisted, true));
    EXPECT_EQ(lines.text(unlisted, QStringLiteral("code")), QString());
    EXPECT_EQ(lines.text(unlisted, QStringLiteral("cost")), QStringLiteral("9"));
}
