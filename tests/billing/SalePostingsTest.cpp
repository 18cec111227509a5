// Raising a charged line: the [order items] row with its taxdetail, the sale and its taxes on
// the books, the stock leaving when handed over, every block balanced to the cent.
#include "billing/Financials.h"
#include "billing/cLedgerBlock.h"
#include "billing/cTax.h"
#include "core/DBCalls.h"
#include "core/LedgerBlock.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"
#include "tests/billing/LedgerTest.h"

using Billing::cLedgerBlock;
using Tax = Billing::cTax;

// Raises charged lines on a member order and follows them to the books. newOrderItemFull() stores
// the [order items] row, adds the sale, tax and stock lines to a block and hands back the tax
// object; the ledger rows come with post(). Prices include tax, so 11.00 at 10% is 10.00 of sale
// and 1.00 of tax. Some tests read the block before posting, others the posted rows or account
// balances.
class SalePostingsTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        addRate("HQ.r1", "G1", "GST", 0.1);
        addItem("HQ.fee", "G1", false);
        addItem("HQ.gi", "G1", true, 4.0);
        addItem("HQ.free", "", false, 2.0);
        m_order = DBCalls::neworder("HQ.m1", QDate(2024, 11, 15), "HQ.staff");
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs against
        // an empty order key.
        ASSERT_FALSE(m_order.isEmpty());
    }

    // A key without a row gives a recordset at its end, which is why callers check eof() before
    // reading.
    std::unique_ptr<Db::Recordset> item(const QString& key)
    {
        return db().openRecordset(QStringLiteral("select * from [order items] where k=?"), {key});
    }
    int itemCount()
    {
        return int(
            db().scalarNative(QStringLiteral("select count(*) from [order items]")).toLongLong());
    }

    QString m_order;
};

TEST_F(SalePostingsTest, ARaisedLineIsStoredAndBookedBalanced)
{
    const QDateTime morning(QDate(2024, 11, 15), QTime(9, 15));
    // The stored tax text: fields parted by "|", a "^" closing each tax, with the rate's key
    // first, then the account, the rate and, last, the name.
    const QString gstLine = QStringLiteral("HQ.r1|HQ.gst|0.1|0|0|GST^");
    const QStringList sale = {"#3 -10.00 Member Order", "#1 10.00 Member Order", "HQ.gst -1.00 GST",
                              "#10 1.00 GST"};
    const QStringList stockLeaves = {"#2 -4.00 Member Order", "#4 4.00 Member Order"};
    struct Case
    {
        const char* name;
        QString itemType;
        const char* price;
        QString supplyTo;
        QDateTime supplyDate;
        QString locationKey;
        QDateTime orderDate;
        QStringList rows;
        QVariant taxdetail;
        // Whether the row ends up with a supply date. Naming a member to supply to is enough for
        // that, even when no date is passed in.
        bool supplied;
    };
    // A price of 0 books nothing but still stores the row with its tax text. HQ.free has a buy
    // price, yet no stock lines are expected, as it is not handed over here.
    const Case cases[] = {
        {"an 11.00 fee not supplied", "HQ.fee", "11", "", {}, "", morning, sale, gstLine, false},
        {"a stock item bought at 4.00, handed over", "HQ.gi", "11", "", morning, "HQ.store",
         morning, sale + stockLeaves, gstLine, true},
        {"a stock item supplied to a member",
         "HQ.gi",
         "11",
         "HQ.m1",
         {},
         "",
         morning,
         sale + stockLeaves,
         gstLine,
         true},
        {"price 0", "HQ.fee", "0", "", {}, "", morning, {}, gstLine, false},
        {"order date 0 is now", "HQ.fee", "11", "", {}, "", {}, sale, gstLine, false},
        {"no rates",
         "HQ.free",
         "7.50",
         "",
         {},
         "",
         morning,
         {"#3 -7.50 Member Order", "#1 7.50 Member Order"},
         QString(""),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // postedRows() is compared with this case's rows alone, so those of the case before have
        // to go. The order items may pile up, being looked up by key.
        db().execute(QStringLiteral("delete from ledger"));
        cLedgerBlock block;
        std::unique_ptr<Tax> tax;
        // The date is passed by reference and filled in when invalid, so the call gets a copy and
        // the case keeps its own value for the check below.
        QDateTime orderDate = c.orderDate;
        // The block is also passed as an argument, so the lines land in the same block that is
        // posted next.
        const QString key =
            block.newOrderItemFull(m_order, c.itemType, std::nullopt, money(c.price), block, tax,
                                   c.supplyTo, c.supplyDate, "", c.locationKey, "", "", orderDate);
        ASSERT_FALSE(key.isEmpty());
        block.post();

        // Posted rows are written without a plus sign, unlike the texts from linesOf(); the two
        // forms cannot be swapped.
        EXPECT_EQ(postedRows(), c.rows);
        EXPECT_EQ(postedTotal(), Db::Currency());
        EXPECT_EQ(orderDate, c.orderDate.isValid() ? c.orderDate : fixedNow());
        ASSERT_NE(tax, nullptr) << "the tax object made for the item comes back";
        EXPECT_EQ(tax->taxString(), c.taxdetail.toString());

        const auto row = item(key);
        ASSERT_FALSE(row->eof());
        EXPECT_EQ(row->value(QStringLiteral("taxdetail")), c.taxdetail);
        // For an order item, buy holds the price charged, 11.00, and not the item's cost of 4.00.
        EXPECT_EQ(row->currencyValue(QStringLiteral("buy")), money(c.price));
        EXPECT_EQ(!row->isNull(QStringLiteral("supply date")), c.supplied);
    }
}

TEST_F(SalePostingsTest, ATaxObjectHandedInIsUsedAsItIs)
{
    auto tax = std::make_unique<Tax>();
    // The item's own group has a single 10% rate; the two taxes given here must win. At 15% in
    // all, 10.00 / 1.15 gives 8.70 of sale, 0.87 and 0.43 of tax, which add up to 10.00.
    tax->setTaxString("HQ.r1|HQ.gst|0.1|0|0|GST^HQ.r2|HQ.gst|0.05|0|0|City Tax^");
    // Kept to show that the call neither replaces the object nor takes it over.
    const Tax* given = tax.get();
    cLedgerBlock block;
    QDateTime orderDate = fixedNow();
    block.newOrderItemFull(m_order, "HQ.fee", true, money("10"), block, tax, "", {}, "", "", "", "",
                           orderDate);
    EXPECT_EQ(tax.get(), given);
    EXPECT_EQ(linesOf(block),
              QStringList({"#3 -8.70 Member Order", "#1 +8.70 Member Order", "HQ.gst -0.87 GST",
                           "#10 +0.87 GST", "HQ.gst -0.43 City Tax", "#10 +0.43 City Tax"}));
}

TEST_F(SalePostingsTest, ALinePaidInFullLeavesNothingOwingOnTheBooks)
{
    addRate("HQ.r2", "G2", "GST", 0.1);
    addRate("HQ.r3", "G2", "City Tax", 0.05);
    addItem("HQ.sticker", "G2", true);
    cLedgerBlock sale;
    std::unique_ptr<Tax> tax;
    QDateTime orderDate = fixedNow();
    // Rounded one by one, 0.96, 0.10 and 0.05 would make 1.11. The taxes keep their cents and the
    // sale takes what is left of 1.10, which is 0.95.
    sale.newOrderItemFull(m_order, "HQ.sticker", std::nullopt, money("1.10"), sale, tax, "", {}, "",
                          "", "", "", orderDate);
    sale.post();
    cLedgerBlock payment;
    // The payment goes through the tax object the sale handed back, in a block of its own. Paying
    // the full 1.10 has to clear both the 0.95 of sales owed and the 0.15 of unpaid tax to the
    // cent.
    tax->alterPaymentTotal(money("1.10"), payment, fixedNow());
    payment.post();

    EXPECT_EQ(balance(sys(Financials::SalesOwed)), Db::Currency());
    EXPECT_EQ(balance(sys(Financials::TaxUnpaid)), Db::Currency());
    EXPECT_EQ(balance(sys(Financials::Sales)), money("-0.95"));
    EXPECT_EQ(balance("HQ.gst"), money("-0.15"));
    EXPECT_EQ(postedTotal(), Db::Currency());
}

TEST_F(SalePostingsTest, ApostrophesInTaxNamesAndDescriptionsAreStoredIntact)
{
    addRate("HQ.r9", "G3", "Mo'ana Tax", 0.1);
    addItem("HQ.gi3", "G3", false);
    // The quote, bracket and dashes would end a quoted SQL text early if spliced into a statement;
    // the description has to come back character for character.
    const QString description = QStringLiteral("Kim's belt', 'x')--");
    cLedgerBlock block;
    std::unique_ptr<Tax> tax;
    QDateTime orderDate = fixedNow();
    const QString key =
        block.newOrderItemFull(m_order, "HQ.gi3", std::nullopt, money("11"), block, tax, "", {}, "",
                               "HQ.store", "code", description, orderDate);
    block.post();
    const auto row = item(key);
    ASSERT_FALSE(row->eof());
    EXPECT_EQ(row->text(QStringLiteral("description")), description);
    EXPECT_EQ(row->text(QStringLiteral("taxdetail")), "HQ.r9|HQ.gst|0.1|0|0|Mo'ana Tax^");
    EXPECT_TRUE(postedRows().contains("HQ.gst -1.00 Mo'ana Tax"));
}

TEST_F(SalePostingsTest, ASaleThatCannotBeBookedLeavesNoItem)
{
    // #10 is needed for the tax lines but not for the sale pair, so the booking fails after part
    // of it could have been done.
    db().execNative(QStringLiteral("update accounts set system=null where system=10"));
    Financials::loadsysaccounts();
    cLedgerBlock block;
    std::unique_ptr<Tax> tax;
    QDateTime orderDate = fixedNow();
    EXPECT_THROW(block.newOrderItemFull(m_order, "HQ.fee", std::nullopt, money("11"), block, tax,
                                        "", {}, "", "", "", "", orderDate),
                 talvora::Error);
    EXPECT_EQ(itemCount(), 0);
    // Posting after the failure shows that the block kept no lines from the refused sale.
    block.post();
    EXPECT_EQ(ledgerRowCount(), 0);
}

TEST_F(SalePostingsTest, TheMemberSavesBlockRaisesSuppliedFees)
{
    // Registration comes before LedgerBlock::create(), which then gives core code a block that
    // books through billing. This form of the call takes neither a block nor a tax object.
    Financials::registerLedgerBlock();
    QStringList reloaded;
    Financials::setAccountReloader([&](const QString& account) { reloaded << label(account); });
    std::unique_ptr<LedgerBlock> block = LedgerBlock::create();
    QDateTime orderDate;
    const QString key = block->newOrderItemFull(m_order, "HQ.fee", std::nullopt, money("11"),
                                                "HQ.m1", {}, "", "", "grading", "", orderDate);
    block->post();
    // Accounts are reported in the order their lines were booked.
    block->reloadaccounts();
    EXPECT_EQ(item(key)->text(QStringLiteral("supply to")), "HQ.m1");
    EXPECT_EQ(postedRows(), QStringList({"#3 -10.00 Member Order", "#1 10.00 Member Order",
                                         "HQ.gst -1.00 GST", "#10 1.00 GST"}))
        << "a fee without a buy price books no stock";
    EXPECT_EQ(reloaded, QStringList({"#3", "#1", "HQ.gst", "#10"}));
}

TEST_F(SalePostingsTest, ReturnedGoodsGoBackIntoStock)
{
    cLedgerBlock block;
    // The reverse of handing over: the 4.00 that went from #2 to #4 comes back.
    block.restock(money("4"), fixedNow());
    EXPECT_EQ(linesOf(block), QStringList({"#4 -4.00 Cancelled/Returned Goods",
                                           "#2 +4.00 Cancelled/Returned Goods"}));
}
