// The purchase and supplier postings: stock on order and on hand at standard cost, what
// suppliers are owed at the order's prices, the differences between them; each operation's
// pairs by hand-worked figures, and one order's whole life on the books.
#include "billing/Financials.h"
#include "billing/cLedgerBlock.h"
#include "core/DBCalls.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "tests/billing/LedgerTest.h"

#include <functional>
#include <map>

using Billing::cLedgerBlock;

// Books purchase operations through cLedgerBlock and checks them against figures worked out by
// hand. purchaseOrder() and poLine() write the order rows that stock counts are taken from, while
// the operations get their amounts as arguments. The table test reads a block's lines without
// posting them; the life-cycle test posts a block for each step and compares running balances.
// "#n" stands for the account with system number n, and a block has to sum to zero.
class PurchasePostingsTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        db().execute(QStringLiteral("insert into accounts (db, k, name, acctype) values "
                                    "('HQ', 'HQ.bank', 'Bank', 1)"));
        addItem("HQ.gi", "", false, 8.0);
    }

    // A purchase order; sent on `sent` (none: not sent yet).
    void purchaseOrder(const QString& key, const QDate& sent, bool closed = false)
    {
        // An invalid date is bound as null, and a null order date is what marks an order as not
        // sent.
        db().execNative(QStringLiteral("INSERT INTO [purch order] (db, k, [ordered from], "
                                       "[order date], closed) VALUES ('HQ', ?, 'HQ.sup', ?, ?)"),
                        {key, sent.isValid() ? QVariant(sent) : QVariant(), closed});
    }
    // An ordered line (received: none) or a receipt of a purchase order.
    void poLine(const QString& order, const QString& item, int count, const QDate& received = {},
                bool cancelled = false)
    {
        // A receipt is a row of its own beside the ordered line, told apart by its supply date. A
        // cancelled row is dated with its receipt date, or with 1 November 2024 when it has none.
        db().execNative(
            QStringLiteral("INSERT INTO [PO - Items] (db, [order], [item type], [count], buy, "
                           "[supply date], cancelled) VALUES ('HQ', ?, ?, ?, 9, ?, ?)"),
            {order, item, count, received.isValid() ? QVariant(received) : QVariant(),
             cancelled ? QVariant(received.isValid() ? received : QDate(2024, 11, 1))
                       : QVariant()});
    }

    // The negative part already carries its sign, so plain addition gives zero for a balanced
    // block.
    static Db::Currency sumOf(const cLedgerBlock& block)
    {
        Db::Currency sum;
        for (const auto& line : block.lines())
            sum += line.positive + line.negative;
        return sum;
    }

    const QDateTime m_day = QDateTime(QDate(2024, 11, 15), QTime(9, 0));
};

TEST_F(PurchasePostingsTest, EachOperationBooksItsPairs)
{
    // 4 on hand and 6 on sent, open orders; lines that are not on order in that sense are left
    // out: an unsent order, a closed one, a cancelled line, another item.
    purchaseOrder("HQ.po1", QDate(2024, 11, 1));
    poLine("HQ.po1", "HQ.gi", 10);
    // This receipt counts twice: it puts 4 on hand and brings the 10 ordered down to 6 on order.
    // The recost cases rest on that: 4 x 0.50 = 2.00 for stock on hand and 6 x 0.50 = 3.00 for
    // stock on order.
    poLine("HQ.po1", "HQ.gi", 4, QDate(2024, 11, 8));
    poLine("HQ.po1", "HQ.gi", 3, {}, true);
    poLine("HQ.po1", "HQ.other", 7);
    purchaseOrder("HQ.po2", {});
    poLine("HQ.po2", "HQ.gi", 5);
    purchaseOrder("HQ.po3", QDate(2024, 10, 1), true);
    poLine("HQ.po3", "HQ.gi", 2);

    const QString cancelled = QStringLiteral("Cancelled Supplier Payment");
    // The expected lines are compared in order, so swapping the two sides of a pair in the code
    // fails the case even when the amounts agree.
    struct Case
    {
        const char* name;
        std::function<void(cLedgerBlock&)> book;
        QStringList lines;
    };
    // For arrivals, the units still outstanding move from #7 to #2 and those beyond them are set
    // against #6. With 5 received, 3 outstanding and a cost of 2.00, that is 3 x 2.00 = 6.00 and 2
    // x 2.00 = 4.00; with none outstanding the first pair is missing.
    const Case cases[] = {
        {"new order of 10.00 at prices, 8.00 at standard",
         [&](cLedgerBlock& b) {
             // #7 first takes the full price of 10.00 and is then brought down to the standard
             // 8.00; the difference of 2.00 lands in #8, while #5 keeps the 10.00 owed.
             b.newStockOrder(1, money("8"), money("10"), m_day, "New Purchase Order");
         },
         {"#5 -10.00 New Purchase Order", "#7 +10.00 New Purchase Order",
          "#8 +2.00 New Purchase Order Adjustment", "#7 -2.00 New Purchase Order Adjustment"}},
        {"new order at standard prices: no adjustment",
         [&](cLedgerBlock& b) {
             // The count multiplies both unit amounts: 3 x 2.50 = 7.50. With no difference the
             // adjustment pair is left out, not booked as zero.
             b.newStockOrder(3, money("2.50"), money("2.50"), m_day, "New Purchase Order");
         },
         {"#5 -7.50 New Purchase Order", "#7 +7.50 New Purchase Order"}},
        {"5 received with 3 outstanding at 2.00",
         [&](cLedgerBlock& b) { b.stockArrived(5, 3, money("2"), m_day); },
         {"#7 -6.00 Purchase Order Items Received", "#2 +6.00 Purchase Order Items Received",
          "#6 -4.00 PO Order Items Received (Additional)",
          "#2 +4.00 PO Order Items Received (Additional)"}},
        {"2 received with 0 outstanding",
         [&](cLedgerBlock& b) { b.stockArrived(2, 0, money("2"), m_day); },
         {"#6 -4.00 PO Order Items Received (Additional)",
          "#2 +4.00 PO Order Items Received (Additional)"}},
        {"50.00 paid on 30.00 owed",
         [&](cLedgerBlock& b) {
             // #5 is credited with no more than is owed, 30.00; the other 20.00 of the payment
             // goes to #8.
             b.paySupplier("HQ.bank", money("50"), money("30"), m_day, "Supplier Payment");
         },
         {"HQ.bank -50.00 Supplier Payment", "#5 +30.00 Supplier Payment",
          "#8 +20.00 Supplier Payment"}},
        {"paid when nothing is owed",
         [&](cLedgerBlock& b) {
             // A negative amount owed counts as nothing owed, so the whole 25.00 goes to #8 and #5
             // gets no line.
             b.paySupplier("HQ.bank", money("25"), money("-5"), m_day, "Supplier Payment");
         },
         {"HQ.bank -25.00 Supplier Payment", "#8 +25.00 Supplier Payment"}},
        {"50.00 of 70.00 paid on a 40.00 order cancelled",
         [&](cLedgerBlock& b) {
             // The overpayment is undone first: 70.00 paid on a 40.00 order is 30.00 too much,
             // taken back from #8. The other 20.00 of this 50.00 payment becomes owed again on #5.
             b.refundSupplier("HQ.bank", money("70"), money("50"), money("40"), m_day, cancelled);
         },
         {"#8 -30.00 " + cancelled, "HQ.bank +50.00 " + cancelled, "#5 -20.00 " + cancelled}},
        {"closed: 100.00 total, 60.00 paid, 50.00 not received",
         [&](cLedgerBlock& b) {
             // Owed is 100.00 - 60.00 = 40.00 and not received is 80.00 - 30.00 = 50.00. The
             // smaller amount, 40.00, cancels #7 against #5; the 10.00 of undelivered stock left
             // over goes from #7 to #8.
             b.closePurchaseOrder(money("100"), money("60"), money("80"), money("30"));
         },
         {"#7 -40.00 Purchase Order Closed (Not Received)",
          "#5 +40.00 Purchase Order Closed (Not Received)",
          "#7 -10.00 Purchase Order Closed Adjustment",
          "#8 +10.00 Purchase Order Closed Adjustment"}},
        {"closed with all received and 20.00 owed",
         [&](cLedgerBlock& b) {
             // With nothing undelivered there is no first pair, and the 20.00 still owed is
             // cleared from #5 against #8.
             b.closePurchaseOrder(money("100"), money("80"), money("30"), money("30"));
         },
         {"#8 -20.00 Purchase Order Closed Adjustment",
          "#5 +20.00 Purchase Order Closed Adjustment"}},
        {"recost by +0.50 with 4 on hand and 6 on order",
         [&](cLedgerBlock& b) { b.recost("HQ.gi", money("0.50"), m_day); },
         {"#6 -2.00 Item Cost Change", "#2 +2.00 Item Cost Change", "#8 -3.00 Item Cost Change",
          "#7 +3.00 Item Cost Change"}},
        {"recost by -0.50",
         [&](cLedgerBlock& b) { b.recost("HQ.gi", money("-0.50"), m_day); },
         {"#6 +2.00 Item Cost Change", "#2 -2.00 Item Cost Change", "#8 +3.00 Item Cost Change",
          "#7 -3.00 Item Cost Change"}},
        {"recost with nothing on hand or on order",
         [&](cLedgerBlock& b) { b.recost("HQ.none", money("0.50"), m_day); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines add up in a block, so a case starts with a new one; nothing is posted, and the
        // cases cannot affect one another.
        cLedgerBlock block;
        c.book(block);
        EXPECT_EQ(linesOf(block), c.lines);
        EXPECT_EQ(sumOf(block), Db::Currency());
    }
}

TEST_F(PurchasePostingsTest, AnOperationRefusedHalfwayBooksNothing)
{
    // #8 takes the differences, so without it an operation fails only when it has a difference to
    // book. The system accounts are loaded again for the change to take effect.
    db().execNative(QStringLiteral("update accounts set system=null where system=8"));
    Financials::loadsysaccounts();
    cLedgerBlock block;
    // The first pair, #5 and #7, could be booked without #8; the adjustment of 2.00 could not. The
    // pair must not stay behind in the block when the call throws.
    EXPECT_THROW(block.newStockOrder(1, money("8"), money("10"), m_day, "New Purchase Order"),
                 talvora::Error);
    EXPECT_THROW(block.paySupplier("HQ.bank", money("50"), money("30"), m_day, "Supplier Payment"),
                 talvora::Error);
    EXPECT_TRUE(linesOf(block).isEmpty());
    // Paying exactly what is owed leaves no excess for #8, so the two lines, bank and #5, go
    // through on the same block that refused the others.
    block.paySupplier("HQ.bank", money("30"), money("30"), m_day, "Supplier Payment");
    EXPECT_EQ(linesOf(block).size(), 2) << "what needs no missing account is still booked";
}

TEST_F(PurchasePostingsTest, AnOrdersLifeOnTheBooks)
{
    // 10 units of an item of standard cost 8.00 at 9.00 from the supplier, with 5.00 shipping:
    // 95.00 owed, 80.00 at standard.
    const QString po = QStringLiteral("HQ.po1");
    // Steps name just the accounts they change. The rest stay in this map with their last balance,
    // so a step that touches an account it does not list fails as well.
    std::map<QString, const char*> expected; // account -> balance, accumulating
    struct Step
    {
        const char* name;
        std::function<void(cLedgerBlock&)> act;
        std::map<QString, const char*> balances; // the accounts the step changes
        // The stock after the step, not the change made by it.
        int onHand;
    };
    const Step steps[] = {
        {"sent",
         [&](cLedgerBlock& b) {
             purchaseOrder(po, m_day.date());
             poLine(po, "HQ.gi", 10);
             // The whole order is booked as one unit at its totals. #7 takes 95.00 and gives 15.00
             // to #8, ending at the standard 80.00.
             b.newStockOrder(1, money("80"), money("95"), m_day, "New Purchase Order");
         },
         {{"#5", "-95"}, {"#7", "80"}, {"#8", "15"}},
         0},
        {"4 arrive",
         [&](cLedgerBlock& b) {
             poLine(po, "HQ.gi", 4, QDate(2024, 11, 20));
             // The 10 outstanding are counted before this receipt. 4 x 8.00 = 32.00 moves out of
             // #7, leaving 48.00.
             b.stockArrived(4, 10, money("8"), m_day);
         },
         {{"#7", "48"}, {"#2", "32"}},
         4},
        {"the standard cost rises by 0.50",
         [&](cLedgerBlock& b) {
             // recost() is given the change in cost, not the new cost, and the item's own price is
             // updated separately below. On hand 4 x 0.50 = 2.00 raises #2 to 34.00; on order 6 x
             // 0.50 = 3.00 raises #7 to 51.00 and lowers #8 to 12.00.
             b.recost("HQ.gi", money("0.50"), m_day);
             db().execNative(QStringLiteral("UPDATE [item types] SET [default buy]=8.5"));
         },
         {{"#6", "-2"}, {"#2", "34"}, {"#8", "12"}, {"#7", "51"}},
         4},
        {"7 arrive, one more than was outstanding",
         [&](cLedgerBlock& b) {
             poLine(po, "HQ.gi", 7, QDate(2024, 11, 27));
             // 6 x 8.50 = 51.00 empties #7, and the seventh unit takes #6 from -2.00 to -10.50. #2
             // gains all 59.50.
             b.stockArrived(7, 6, money("8.50"), m_day);
         },
         {{"#7", "0"}, {"#2", "93.50"}, {"#6", "-10.50"}},
         11},
        {"100.00 paid on 95.00 owed",
         [&](cLedgerBlock& b) {
             b.paySupplier("HQ.bank", money("100"), money("95"), m_day, "Supplier Payment");
         },
         {{"HQ.bank", "-100"}, {"#5", "0"}, {"#8", "17"}},
         11},
        {"that payment cancelled",
         [&](cLedgerBlock& b) {
             // 5.00 of the 100.00 was more than the order's 95.00, so #8 falls from 17.00 to 12.00
             // and the full 95.00 is owed again.
             b.refundSupplier("HQ.bank", money("100"), money("100"), money("95"), m_day,
                              "Cancelled Supplier Payment");
         },
         {{"HQ.bank", "0"}, {"#5", "-95"}, {"#8", "12"}},
         11},
        {"60.00 paid",
         [&](cLedgerBlock& b) {
             b.paySupplier("HQ.bank", money("60"), money("95"), m_day, "Supplier Payment");
         },
         {{"HQ.bank", "-60"}, {"#5", "-35"}},
         11},
        {"closed with 35.00 owed",
         [&](cLedgerBlock& b) {
             // The standard value ordered is 10 x 8.50 = 85.00, and received is 11 x 8.50 = 93.50.
             // More received than ordered counts as nothing undelivered, so #7 stays at zero and
             // the 35.00 owed goes to #8: 12.00 - 35.00 = -23.00.
             b.closePurchaseOrder(money("95"), money("60"), money("85"), money("93.50"));
             // Closing the order takes it out of what is on order, so the next recost touches just
             // the 11 on hand: 11 x 0.50 = 5.50.
             db().execNative(QStringLiteral("UPDATE [purch order] SET closed=1"));
         },
         {{"#5", "0"}, {"#8", "-23"}},
         11},
        {"the standard cost falls by 0.50: only the stock on hand is revalued",
         [&](cLedgerBlock& b) { b.recost("HQ.gi", money("-0.50"), m_day); },
         {{"#6", "-5"}, {"#2", "88"}},
         11},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        cLedgerBlock block;
        // The source is set before the step books anything; the count at the end of the test
        // depends on it.
        block.setSrctype(2);
        block.setSrc(po);
        step.act(block);
        block.post();
        for (const auto& [account, balance] : step.balances)
            expected[account] = balance;
        // Checks all accounts named so far, not just those of this step.
        for (const auto& [account, balance] : expected) {
            const QString key =
                account.startsWith(QLatin1Char('#')) ? sys(account.mid(1).toInt()) : account;
            EXPECT_EQ(this->balance(key), money(balance)) << account.toStdString();
        }
        EXPECT_EQ(postedTotal(), Db::Currency());
        EXPECT_EQ(DBCalls::stockavailable("HQ.gi"), step.onHand);
    }
    // Equal counts mean that no ledger row was posted without the order as its source.
    EXPECT_EQ(db().scalarNative(QStringLiteral("SELECT COUNT(*) FROM ledger WHERE src=? AND "
                                               "srctype=2"),
                                {po})
                  .toLongLong(),
              ledgerRowCount());
}
