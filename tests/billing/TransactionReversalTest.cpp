// What a cancellation, a return, a refund and a new price book: each undoes on the books what
// it takes back, so that a sale paid, then cancelled and refunded, leaves the member's credit
// and the ledger as they were before it.
#include "billing/PaymentTotals.h"
#include "billing/TransactionSave.h"
#include "billing/cTax.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/billing/TransactionFixture.h"

using Billing::BillLine;
using Db::Currency;

// Compares account balances around a sale and its reversal, so a test need not know what stands on
// each account beforehand.
class TransactionReversalTest : public TransactionFixture
{
protected:
    // The tax account HQ.gst is appended after the numbered ones, so lists from two calls with the
    // same accounts line up and can be compared whole.
    QList<Currency> balances(const QList<int>& accounts)
    {
        QList<Currency> figures;
        for (int n : accounts)
            figures << balance(sys(n));
        figures << balance(QStringLiteral("HQ.gst"));
        return figures;
    }
};

// Takes the books before the sale, sells and pays 11.00, reverses it, and expects the same figures
// again. The payer holds an older 3.00 throughout, to show that the refund neither uses up nor
// pays out credit that was there before.
TEST_F(TransactionReversalTest, APaidSaleCancelledAndRefundedLeavesNoTrace)
{
    struct Case
    {
        const char* name;
        const char* type;
        std::optional<bool> handedOver;
        BillLine::Mark mark;
    };
    const Case cases[] = {
        {"a fee cancelled", "HQ.fee", std::nullopt, BillLine::Mark::Cancel},
        {"a stock item returned", "HQ.gi", true, BillLine::Mark::Return},
        {"an untaxed item cancelled", "HQ.plain", std::nullopt, BillLine::Mark::Cancel},
    };
    const QList<int> accounts{0, 1, 2, 3, 4, 9, 10};
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A payer for each case keeps credit apart, while the ledger accounts run on; that is why
        // the balances are taken anew in every round.
        m_payer = QStringLiteral("HQ.payer%1").arg(++number);
        addPayment(m_payer + QStringLiteral(".old"), "3", day().addDays(-30));
        const Currency creditBefore = Billing::creditof(m_payer);
        const QList<Currency> before = balances(accounts);

        // Retaining 3.00 leaves no change: 11 received + 3 credit - 11 paid - 3 retained = 0.
        const BillLine sold = sell(c.type, "11", "11", "11", "3", c.handedOver);
        ASSERT_EQ(Billing::creditof(m_payer), creditBefore);
        ASSERT_EQ(sold.paid, money("11"));

        std::vector<BillLine> lines;
        lines.push_back(takenBack(sold, c.mark));
        const auto refund = moneyFor(lines, "0");
        ASSERT_EQ(refund.change, money("14")) << "the refund and the credit at hand";
        // Taken between sale and refund, so that the sum further down covers the reversal's rows
        // alone.
        const qint64 afterSale = lastLedgerId();
        // The 3.00 at hand is kept as credit; the 11.00 is paid out.
        auto kept = refund;
        // Both fields change together, because change was worked out with nothing retained: 0 + 3
        // + 11 - 3 = 11.00.
        kept.retained = money("3");
        kept.change = money("11");
        ASSERT_TRUE(save(kept, lines).saved);

        EXPECT_EQ(Billing::creditof(m_payer), creditBefore);
        EXPECT_EQ(balances(accounts), before);
        EXPECT_EQ(postedSince(afterSale), Currency());
        // Links are marked as refunded, so none may be left that still ties money to the item.
        EXPECT_EQ(count(QStringLiteral("[payment link] where refunded is null and [order]='%1'")
                            .arg(sold.k)),
                  0);
        const auto item = savedLine(sold.k);
        EXPECT_EQ(item.paid, Currency());
        // The untaxed item has no tax component to look at, and front() on an empty list would be
        // invalid.
        if (item.taxes && item.taxes->count() > 0) {
            EXPECT_EQ(item.taxes->components().front().paid, Currency());
        }
    }
}

// Pay of -11.00 and 11.00 cancel out to an allocated total of 0, so the change is 0 and no money
// is received or paid out.
TEST_F(TransactionReversalTest, ARefundedCancellationPaysForANewBill)
{
    std::vector<BillLine> lines;
    lines.push_back(takenBack(sell("HQ.fee", "11", "11", "11"), BillLine::Mark::Cancel));
    lines.push_back(newLine("HQ.plain", "11", "11"));
    const auto money = moneyFor(lines, "0");
    ASSERT_EQ(money.change, Currency());

    ASSERT_TRUE(save(money, lines).saved);

    // The cancelled fee's money went to the new bill: nothing owed, nothing left over.
    EXPECT_EQ(savedLine(lines[1].k).owing, Currency());
    EXPECT_EQ(Billing::creditof(m_payer), Currency());
    for (int n : {1, 9, 10})
        EXPECT_EQ(balance(sys(n)), Currency()) << n;
    EXPECT_EQ(postedTotal(), Currency());
}

TEST_F(TransactionReversalTest, ANewPriceBooksTheDifferenceAndItsTax)
{
    std::vector<BillLine> lines;
    lines.push_back(sell("HQ.fee", "11", "5.50", "5.50"));
    lines.front().price = money("22");
    lines.front().reprice = true;
    // The new price less what was paid before: 22.00 - 5.50 = 16.50.
    lines.front().pay = money("16.50");
    ASSERT_TRUE(save(moneyFor(lines, "16.50"), lines).saved);

    // As if sold at 22.00 in the first place and paid in full.
    EXPECT_EQ(balance(sys(3)), money("-20"));
    EXPECT_EQ(balance(QStringLiteral("HQ.gst")), money("-2"));
    for (int n : {1, 9, 10})
        EXPECT_EQ(balance(sys(n)), Currency()) << n;
    EXPECT_EQ(balance(sys(0)), money("22"));
    const auto item =
        db().openRecordset(QStringLiteral("select buy, taxdetail from [order items]"));
    EXPECT_EQ(item->currencyValue(QStringLiteral("buy")), money("22"));
    // The 2 is the whole tax of the new price, 0.50 from the first payment and 1.50 from the
    // second.
    EXPECT_EQ(item->text(QStringLiteral("taxdetail")), "HQ.r1|HQ.gst|0.1|0|2|GST^");
}

// The sale of 33.00 carries 3.00 of tax. At 22.00 only 2.00 of it may remain, with 11.00 paid out
// and 22.00 still counted as paid.
TEST_F(TransactionReversalTest, APriceBelowWhatWasPaidGivesTheDifferenceBack)
{
    std::vector<BillLine> lines;
    lines.push_back(sell("HQ.fee", "33", "33", "33"));
    const QString k = lines.front().k;
    lines.front().price = money("22");
    lines.front().reprice = true;
    lines.front().pay = money("-11"); // the Pay of a price below what was paid
    const auto refund = moneyFor(lines, "0");
    // Pay of -11.00 turns into change: 0 received + 0 credit + 11 = 11.00.
    ASSERT_EQ(refund.change, money("11"));

    ASSERT_TRUE(save(refund, lines).saved);

    const BillLine item = savedLine(k);
    EXPECT_EQ(item.paid, money("22"));
    EXPECT_EQ(item.owing, Currency());
    EXPECT_EQ(item.taxes->components().front().paid, money("2"));
    EXPECT_EQ(Billing::creditof(m_payer), Currency());
    for (int n : {1, 9, 10})
        EXPECT_EQ(balance(sys(n)), Currency()) << n;
    EXPECT_EQ(balance(sys(0)), money("22"));
    EXPECT_EQ(balance(sys(3)), money("-20"));
    EXPECT_EQ(balance(QStringLiteral("HQ.gst")), money("-2"));
    EXPECT_EQ(count(QStringLiteral("[payment link] where refunded is not null")), 1);
}

// With nothing paid, the refund is 0 and only the sale itself has to be booked back, 10.00 plus
// 1.00 of tax.
TEST_F(TransactionReversalTest, ACancelledUnpaidLineBooksBackItsSaleOnly)
{
    std::vector<BillLine> lines;
    lines.push_back(takenBack(sell("HQ.fee", "11", "0", "0"), BillLine::Mark::Cancel));
    ASSERT_TRUE(save(moneyFor(lines, "0"), lines).saved);

    // The first four rows belong to the sale, so the reversal starts at the fifth. The order of
    // the rows is checked too.
    EXPECT_EQ(postedRows().mid(4),
              (QStringList{"#3 10.00 Cancelled Order", "#1 -10.00 Cancelled Order",
                           "HQ.gst 1.00 GST", "#10 -1.00 GST"}));
    // No empty payment row may appear for a sale and a cancellation that moved no money, and a
    // cancelled fee makes no return order.
    EXPECT_EQ(count(QStringLiteral("payments")), 0);
    EXPECT_EQ(count(QStringLiteral("[purch order]")), 0);
}
