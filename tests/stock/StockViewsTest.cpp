// The stock library's saved queries: their columns and the stock arithmetic they share.
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/stock/StockSchool.h"

namespace {

// Gives the column names in the view's own order, so a comparison with a list checks their order
// as well as their presence.
QStringList columnsOf(Db::Connection& conn, const QString& view)
{
    // A limit of 0 reads no data but still describes the columns, so this works on an empty
    // database. The brackets allow names with spaces and dashes.
    const auto rows = conn.openNative(QStringLiteral("select * from [%1] limit 0").arg(view));
    QStringList names;
    for (int i = 0; i < rows->fieldCount(); ++i)
        names << rows->field(i).name;
    return names;
}

} // namespace

// Adds a one-row lookup to the stock fixture, so that a test can state a view's figures as a short
// list of texts.
class StockViewsTest : public StockSchool
{
protected:
    // A row of a view for one key, its fields as text ("" for Null) in the order asked.
    QStringList rowOf(const QString& view, const QString& keyColumn, const QString& key,
                      const QStringList& fields)
    {
        // View and column names cannot be bound as parameters, so they go into the text in
        // brackets; the key is bound. Only the first matching row is read.
        const auto rows = db().openNative(
            QStringLiteral("select * from [%1] where [%2] = ?").arg(view, keyColumn), {key});
        // A marker of its own keeps a missing row apart from a row whose fields are Null, which
        // come out as empty texts.
        if (rows->eof())
            return {QStringLiteral("no row")};
        QStringList values;
        for (const QString& field : fields)
            values << rows->textOr(field, QString());
        return values;
    }
};

TEST_F(StockViewsTest, EachViewHasTheColumnsItsReadersName)
{
    // The lists are compared whole: a column added, dropped, renamed or moved in a view fails here
    // until its list is changed too.
    const struct
    {
        const char* view;
        QStringList columns;
    } views[] = {
        {"itemstatus", {"itemk", "avail", "waiting", "unsent", "held"}},
        {"stock - available", {"k", "avail"}},
        {"item types and sizes",
         {"parent", "name", "k", "sizek", "size", "listorder", "default buy", "default sell",
          "taxgroup", "inctax", "avail", "backorder", "isstock", "deleted", "reorderlevel",
          "minimumreorder"}},
        {"item folder count",
         {"id", "cat", "item", "ficon", "children", "fk", "fsizek", "fsize", "fsizeorder", "fbuy",
          "fsell", "ftaxgroup", "finctax", "sumofavail", "sumofbackorder", "isstock", "family"}},
        {"item folders empty", {"id", "cat"}},
        {"pop-orders", {"item type", "k", "qty", "Order Date", "Given Names", "Surname"}},
        {"Supplier - PO summary",
         {"k", "PO", "closed", "tbuy", "tpay", "shipping", "order date", "itemcount",
          "ordered from"}},
        {"PO - Report",
         {"k", "linek", "itemk", "name", "size", "listorder", "cost", "qty", "recvd", "avail",
          "waiting", "unsent", "held", "FirstOfSupplier Code"}},
        {"po - recvd",
         {"k", "Supply Date", "qty", "linek", "itemk", "name", "size", "listorder", "cost", "avail",
          "waiting", "unsent", "held"}},
        {"supplier - item types and sizes",
         {"parent", "name", "k", "sizek", "size", "listorder", "default buy", "default sell",
          "taxgroup", "inctax", "avail", "backorder", "isstock", "deleted", "reorderlevel",
          "minimumreorder", "supplier", "extk", "supplier code"}},
        {"Supplier List", {"Supplier", "k", "name", "notsent", "open", "towe", "Active"}},
    };
    for (const auto& v : views) {
        // The trace names the view in a failure, and EXPECT lets the loop go on to the remaining
        // views.
        SCOPED_TRACE(v.view);
        EXPECT_EQ(columnsOf(db(), QString::fromLatin1(v.view)), v.columns);
    }
}

TEST_F(StockViewsTest, StockFiguresFollowReceiptsHandoversOrdersAndPurchaseOrders)
{
    // One belt goes through the kinds of movement that should count and several that should not,
    // so each figure below also proves what was left out.
    member(QStringLiteral("HQ.m1"), QStringLiteral("Ana"), QStringLiteral("Ito"));
    item({.k = QStringLiteral("HQ.belt"), .name = QStringLiteral("Belt")});
    item({.k = QStringLiteral("HQ.fee"), .name = QStringLiteral("Grading"), .isstock = false});
    // receive writes dated lines on closed orders, so these add 10 and take 3 from stock without
    // touching what is on order.
    receive(QStringLiteral("HQ.belt"), 10);
    receive(QStringLiteral("HQ.belt"), -3); // an adjustment
    // Of the five member orders the first two were handed over and lower the stock, the next two
    // wait and make up held, and the last counts nowhere.
    memberOrder(QStringLiteral("HQ.belt"), QStringLiteral("HQ.m1"), true);
    memberOrder(QStringLiteral("HQ.belt"), QStringLiteral("HQ.m1"), true, true); // still handed
    memberOrder(QStringLiteral("HQ.belt"), QStringLiteral("HQ.m1"));
    memberOrder(QStringLiteral("HQ.belt"), QStringLiteral("HQ.m1"));
    memberOrder(QStringLiteral("HQ.belt"), QStringLiteral("HQ.m1"), false, true); // given up
    // A sent open order of 6 with 2 received, an unsent one of 4, a cancelled line and a
    // closed order that count for nothing on order.
    db().execNative(
        "insert into [purch order] (db, k, [ordered from], [order date], closed) values "
        "('HQ', 'HQ.sent', 'HQ.s', 45600, 0), ('HQ', 'HQ.unsent', 'HQ.s', null, 0), "
        "('HQ', 'HQ.done', 'HQ.s', 45600, 1)");
    // A line without a supply date is goods ordered, and one with a date is a delivery. So l1 and
    // l2 leave 6 - 2 = 4 to come, and l2 also adds 2 to stock. l3 gives the 4 unsent, while l4 is
    // cancelled and l5 sits on the closed order.
    db().execNative(
        "insert into [PO - Items] (db, k, [order], [item type], [count], buy, [supply date], "
        "cancelled) values ('HQ', 'l1', 'HQ.sent', 'HQ.belt', 6, 2, null, null), "
        "('HQ', 'l2', 'HQ.sent', 'HQ.belt', 2, 2, 45605, null), "
        "('HQ', 'l3', 'HQ.unsent', 'HQ.belt', 4, 2, null, null), "
        "('HQ', 'l4', 'HQ.sent', 'HQ.belt', 9, 2, null, 45606), "
        "('HQ', 'l5', 'HQ.done', 'HQ.belt', 5, 2, null, null)");

    // 10 - 3 + 2 received, 2 handed over.
    EXPECT_EQ(rowOf("stock - available", "k", "HQ.belt", {"avail"}), QStringList{"7"});
    // The two fours have different sources: waiting is 6 - 2 on the sent order, unsent is the
    // single line of the unsent one.
    EXPECT_EQ(rowOf("itemstatus", "itemk", "HQ.belt", {"avail", "waiting", "unsent", "held"}),
              (QStringList{"7", "4", "4", "2"}));
    // An item with isstock off has no row at all here, rather than a row of zeros.
    EXPECT_EQ(rowOf("itemstatus", "itemk", "HQ.fee", {"avail"}), QStringList{"no row"});
    // backorder in this view is the figure that itemstatus calls held: the two member orders still
    // waiting.
    EXPECT_EQ(rowOf("item types and sizes", "k", "HQ.belt", {"avail", "backorder"}),
              (QStringList{"7", "2"}));
}

TEST_F(StockViewsTest, ReceivedListsEachDeliveredRowOfTheOrderOnce)
{
    // The item stores the key of the size, while the view is expected to show its text, 3. The
    // belt has no size, which leaves an empty field in its row.
    item({.k = QStringLiteral("HQ.gi"), .name = QStringLiteral("Gi"), .size = uniformSize("3")});
    item({.k = QStringLiteral("HQ.belt"), .name = QStringLiteral("Belt")});
    db().execNative(
        "insert into [purch order] (db, k, [ordered from], [order date], closed) "
        "values ('HQ', 'HQ.po', 'HQ.s', 45600, 0), ('HQ', 'HQ.other', 'HQ.s', 45600, 0)");
    // Ordered lines, a cancelled delivery and another order's delivery are not listed.
    db().execNative(
        "insert into [PO - Items] (db, k, [order], [item type], [count], buy, [supply date], "
        "cancelled) values ('HQ', 'o1', 'HQ.po', 'HQ.gi', 10, 30, null, null), "
        "('HQ', 'r1', 'HQ.po', 'HQ.gi', 4, 30, 45605, null), "
        "('HQ', 'r2', 'HQ.po', 'HQ.belt', 2, 7.5, 45610, null), "
        "('HQ', 'r3', 'HQ.po', 'HQ.gi', 1, 30, 45610, 45611), "
        "('HQ', 'r4', 'HQ.other', 'HQ.gi', 3, 30, 45605, null)");

    // Sorted by date and then line key, so the expected list does not depend on the order in which
    // the view gives its rows.
    const auto rows = db().openNative(
        "select * from [po - recvd] where k = 'HQ.po' order by [Supply Date], linek");
    QStringList seen;
    for (; !rows->eof(); rows->moveNext()) {
        QStringList row;
        for (const char* field : {"linek", "itemk", "name", "size", "qty", "cost"})
            row << rows->textOr(QString::fromLatin1(field), QString());
        seen << row.join(QLatin1Char('|'));
    }
    // qty is the delivery's own count, 4 for r1, not the 10 ordered on o1. The cost comes from the
    // line's buy price, as neither item was given a default one.
    EXPECT_EQ(seen, (QStringList{"r1|HQ.gi|Gi|3|4|30", "r2|HQ.belt|Belt||2|7.5"}));
}

TEST_F(StockViewsTest, FoldersListEachFamilyOnceAndSingleItemsWithTheirFields)
{
    // Clears the folders already there, so that the two made here are the only ones the views can
    // list.
    db().execNative("delete from [item categories]");
    const int uniforms = folder(QStringLiteral("Uniforms"));
    const int empty = folder(QStringLiteral("Empty"));
    // Three sizes that must fold into one row, while the bag below stays a single item with its
    // own price and tax fields.
    family(QStringLiteral("HQ.gi"), QStringLiteral("Gi"), uniforms, {"1", "2", "3"});
    item({.k = QStringLiteral("HQ.bag"),
          .name = QStringLiteral("Bag"),
          .parent = uniforms,
          .buy = 4.0,
          .sell = 9.0,
          .taxgroup = QStringLiteral("HQ.gst"),
          .incTax = true});
    // Once marked deleted this item no longer fills its folder, so Empty must still be listed as
    // empty.
    item({.k = QStringLiteral("HQ.gone"), .name = QStringLiteral("Gone"), .parent = empty});
    db().execNative("update [item types] set deleted = 45000 where k = 'HQ.gone'");
    member(QStringLiteral("HQ.m1"), QStringLiteral("Ana"), QStringLiteral("Ito"));
    receive(QStringLiteral("HQ.gi.1"), 5);
    receive(QStringLiteral("HQ.gi.2"), 2);
    memberOrder(QStringLiteral("HQ.gi.3"), QStringLiteral("HQ.m1"));

    // No order is asked for, so the expected list also relies on the view giving Bag before Gi.
    const auto rows = db().openNative("select * from [item folder count]");
    QStringList seen;
    for (; !rows->eof(); rows->moveNext()) {
        QStringList fields;
        // Null is shown as a dash here, which keeps it apart from 0 and from empty text.
        for (const char* f : {"id", "cat", "item", "children", "fk", "fsell", "ftaxgroup",
                              "finctax", "sumofavail", "sumofbackorder", "isstock", "family"})
            fields << rows->textOr(QString::fromLatin1(f), QStringLiteral("-"));
        seen << fields.join(u'|');
    }
    const QString id = QString::number(uniforms);
    // The family row sums its sizes: 5 + 2 + 0 available and one on back order. Its item fields
    // are Null even though the three sizes share a price of 50. The bag has 0 available but Null
    // on back order.
    EXPECT_EQ(seen, (QStringList{id + "|Uniforms|Bag|1|HQ.bag|9|HQ.gst|1|0|-|1|-",
                                 id + "|Uniforms|Gi|3|-|-|-|-|7|1|-|HQ.gi.1"}));

    const auto empties = db().openNative("select * from [item folders empty]");
    // Asserted, because the reads that follow need a current row. After one step the view must be
    // at its end, which shows that Uniforms is not listed.
    ASSERT_FALSE(empties->eof());
    EXPECT_EQ(empties->longValue(QStringLiteral("id")), empty);
    EXPECT_EQ(empties->text(QStringLiteral("cat")), QStringLiteral("Empty"));
    empties->moveNext();
    EXPECT_TRUE(empties->eof());
}

TEST_F(StockViewsTest, SupplierListCountsUnsentAndOpenOrdersAndWhatTheOpenOnesOwe)
{
    // The item exists only to be named by the order lines; the prices that count are the buy
    // values on the lines.
    item({.k = QStringLiteral("HQ.belt"), .name = QStringLiteral("Belt")});
    db().execNative(
        "insert into [External Suppliers] (db, k, name, active) values "
        "('HQ', 'HQ.a', 'Acme', 1), ('HQ', 'HQ.b', 'Budo', 0), ('HQ', 'HQ.c', 'Calm', 1)");
    // Acme: one unsent order, two sent and open, one closed. Budo: a sent order paid in full.
    // Returns and adjustments name no supplier of the list.
    db().execNative(
        "insert into [purch order] (db, k, [ordered from], [order date], closed, shipping) values "
        "('HQ', 'HQ.u', 'HQ.a', null, 0, 7), ('HQ', 'HQ.s1', 'HQ.a', 45600, 0, 5), "
        "('HQ', 'HQ.s2', 'HQ.a', 45601, 0, null), ('HQ', 'HQ.x', 'HQ.a', 45500, 1, 4), "
        "('HQ', 'HQ.p', 'HQ.b', 45600, 0, null), ('HQ', 'HQ.ret', 'Return', 45600, 0, null), "
        "('HQ', 'HQ.adj', 'Adjustment', 45600, 1, null)");
    // Counting l3 by mistake would add 4 x 2 = 8 to what Acme owes, and l4 would add 18, so either
    // slip shows in the total.
    db().execNative(
        "insert into [PO - Items] (db, k, [order], [item type], [count], buy, [supply date], "
        "cancelled) values ('HQ', 'l1', 'HQ.u', 'HQ.belt', 3, 2, null, null), "
        "('HQ', 'l2', 'HQ.s1', 'HQ.belt', 10, 2, null, null), "
        "('HQ', 'l3', 'HQ.s1', 'HQ.belt', 4, 2, 45605, null), " // a delivery: not goods
        "('HQ', 'l4', 'HQ.s1', 'HQ.belt', 9, 2, null, 45606), " // cancelled
        "('HQ', 'l5', 'HQ.s2', 'HQ.belt', 1, 6, null, null), "
        "('HQ', 'l6', 'HQ.x', 'HQ.belt', 50, 2, null, null), " // closed: owes nothing
        "('HQ', 'l7', 'HQ.p', 'HQ.belt', 5, 2, null, null), "
        "('HQ', 'l8', 'HQ.ret', 'HQ.belt', 1, 5, 45600, null)");
    // Acme's first order is part paid, with a payment given back that no longer counts.
    db().execNative(
        "insert into [payment link] (db, k, payment, [order], amount, refunded) values "
        "('HQ', 'pl1', 'HQ.pay1', 'HQ.s1', 8, null), ('HQ', 'pl2', 'HQ.pay2', 'HQ.s1', 5, 45610), "
        "('HQ', 'pl3', 'HQ.pay3', 'HQ.p', 10, null)");

    // Supplier is the name shown, while rows are looked up by k, the supplier's key.
    const QStringList fields{"Supplier", "notsent", "open", "towe", "Active"};
    // Acme owes (20 + 5 - 8) + 6 on the open orders; the unsent one is not owed yet.
    EXPECT_EQ(rowOf("Supplier List", "k", "HQ.a", fields),
              (QStringList{"Acme", "1", "2", "23", "1"}));
    // An inactive supplier is still listed. Its sent order stays open though 5 x 2 = 10 is paid in
    // full, and nothing owed reads as empty text, not 0.
    EXPECT_EQ(rowOf("Supplier List", "k", "HQ.b", fields),
              (QStringList{"Budo", "0", "1", "", "0"}));
    // A supplier without orders keeps its row: the counts are 0 and the amount owed is empty.
    EXPECT_EQ(rowOf("Supplier List", "k", "HQ.c", fields),
              (QStringList{"Calm", "0", "0", "", "1"}));
    // tbuy is goods only, 10 x 2, without the shipping of 5. tpay leaves out the refunded 5, and
    // itemcount covers l2 alone, not the delivery or the cancelled line.
    EXPECT_EQ(rowOf("Supplier - PO summary", "k", "HQ.s1", {"tbuy", "tpay", "itemcount"}),
              (QStringList{"20", "8", "1"}));
    // Return stands in the supplier column of an order but is no supplier's key, so it must not
    // produce a row.
    EXPECT_EQ(rowOf("Supplier List", "k", "Return", fields), QStringList{"no row"});
}
