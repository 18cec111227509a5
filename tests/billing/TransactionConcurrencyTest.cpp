// Saves that meet money another save or another payer has touched: a line cancelled twice, a
// refund of money someone else paid, a payment on a line whose tax paid parts another window
// moved, and a payment on an item another window cancelled, paid or repriced. None may pay
// out, book or credit the same money twice, nor link money to a cancelled item.
#include "billing/PaymentTotals.h"
#include "billing/TransactionSave.h"
#include "billing/cTax.h"
#include "core/RecordingDialogs.h"
#include "platform/db/Connection.h"
#include "tests/billing/TransactionFixture.h"

#include <functional>

using Billing::BillLine;
using Db::Currency;

class TransactionConcurrencyTest : public TransactionFixture
{
protected:
    std::vector<BillLine> cancelling(const QString& k)
    {
        std::vector<BillLine> lines;
        lines.push_back(takenBack(savedLine(k), BillLine::Mark::Cancel));
        lines.front().supplyTick.reset(); // the mark shows in the Supplied cell
        return lines;
    }

    int payouts() { return count(QStringLiteral("payments where notes = 'Payout'")); }
    int payoutsTo(const QString& member)
    {
        return count(
            QStringLiteral("payments where notes = 'Payout' and [membership number] = '%1'")
                .arg(member));
    }
};

TEST_F(TransactionConcurrencyTest, AnItemAlreadyCancelledIsNotCancelledOrRefundedAgain)
{
    struct Case
    {
        const char* name;
        bool secondWindow; // else the row is marked again after its cancellation was saved
    };
    const Case cases[] = {
        {"two windows, both marked Cancel", true},
        {"a cancelled row marked Cancel again", false},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs().clear();
        m_payer = QStringLiteral("HQ.payer%1").arg(++number);
        const QString k = sell("HQ.fee", "11", "11", "11").k;
        std::vector<BillLine> w1 = cancelling(k);
        std::vector<BillLine> w2 = cancelling(k);
        ASSERT_TRUE(save(moneyFor(w1, "0"), w1).saved);
        ASSERT_EQ(payoutsTo(m_payer), 1);
        const Currency sales = balance(sys(3));

        // The other window still shows the refund it worked out before the cancellation.
        if (!c.secondWindow)
            w2 = cancelling(k);
        const auto sum = moneyFor(w2, "0");
        const QStringList before = everything();
        dialogs().clear();

        const Billing::SaveResult second = save(sum, w2);

        EXPECT_FALSE(second.saved);
        EXPECT_TRUE(second.changedMeanwhile);
        ASSERT_TRUE(dialogs().wasAsked("Transaction Changed"));
        EXPECT_TRUE(dialogs().messages().back().text.contains(": cancelled"))
            << dialogs().messages().back().text.toStdString();
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(payoutsTo(m_payer), 1);
        EXPECT_EQ(balance(sys(3)), sales);
        EXPECT_EQ(Billing::creditof(m_payer), Currency());
    }
}

TEST_F(TransactionConcurrencyTest, MoneyPaidBySomeoneElseIsNotPaidOutHere)
{
    struct Case
    {
        const char* name;
        const char* paidBy;
        const char* window; // its payer; empty: "Transaction for:" unticked
    };
    const Case cases[] = {
        {"a member's payment, refunded in a window for no member", "HQ.m1", ""},
        {"a child's own payment, refunded in the parent's window", "HQ.child", "HQ.parent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs().clear();
        m_payer = QString::fromLatin1(c.paidBy);
        const QString k = sell("HQ.fee", "11", "11", "11").k;
        const Currency creditBefore = Billing::creditof(m_payer);

        const QString windowPayer = QString::fromLatin1(c.window);
        m_payer = windowPayer.isEmpty() ? QString::fromLatin1(c.paidBy) : windowPayer;
        std::vector<BillLine> lines = cancelling(k);
        const auto sum = moneyFor(lines, "0", "0", !windowPayer.isEmpty());
        ASSERT_EQ(sum.change, money("11"));
        const QStringList before = everything();
        dialogs().clear();

        const Billing::SaveResult result = save(sum, lines);

        EXPECT_FALSE(result.saved);
        ASSERT_TRUE(dialogs().wasAsked("Paid by Someone Else"));
        EXPECT_TRUE(dialogs().messages().back().text.contains("open the transaction of whoever "
                                                              "paid for it"));
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(payouts(), 0);
        EXPECT_EQ(Billing::creditof(QString::fromLatin1(c.paidBy)), creditBefore);
        EXPECT_EQ(describe(lines).front(), describe(cancelling(k)).front());
    }
}

TEST_F(TransactionConcurrencyTest, APaymentAfterAnotherWindowsPaymentBooksTheWholeTax)
{
    const QList<Currency> before{balance(sys(1)), balance(sys(10))};
    const QString k = sell("HQ.fee", "11", "0", "0").k;
    std::vector<BillLine> w1{savedLine(k, "5.50")};
    std::vector<BillLine> w2{savedLine(k, "5.50")};
    ASSERT_TRUE(save(moneyFor(w1, "5.50"), w1).saved);

    Billing::reverify(w2, true, m_payer);
    ASSERT_EQ(w2.front().paid, money("5.50"));
    ASSERT_TRUE(save(moneyFor(w2, "5.50"), w2).saved);

    EXPECT_EQ(db().scalarNative(QStringLiteral("select taxdetail from [order items]")).toString(),
              "HQ.r1|HQ.gst|0.1|0|1|GST^");
    std::vector<BillLine> back = cancelling(k);
    ASSERT_TRUE(save(moneyFor(back, "0"), back).saved);
    EXPECT_EQ((QList<Currency>{balance(sys(1)), balance(sys(10))}), before);
    EXPECT_EQ(Billing::creditof(m_payer), Currency());
}

// An 11.00 item shown in two transaction windows of one member; the second cancels, pays or
// reprices it, then the first pays 5.50 toward it: refused as changed, nothing stored, and once
// the lines are read again the first window saves what is still to be paid.
TEST_F(TransactionConcurrencyTest, AnItemCancelledPaidOrRepricedElsewhereIsNotPaidHere)
{
    const struct
    {
        const char* name;
        const char* type;
        std::function<std::vector<BillLine>(const BillLine&)> second;
        const char* received;   // by the second window
        std::size_t linesAfter; // in the first once read again
        const char* priceAfter;
        const char* payAfter;
    } cases[] = {
        {"cancelled", "HQ.plain", [this](const BillLine& line) { return cancelling(line.k); }, "0",
         0, "", ""},
        {"cancelled, taxed", "HQ.fee", [this](const BillLine& line) { return cancelling(line.k); },
         "0", 0, "", ""},
        {"paid", "HQ.plain",
         [this](const BillLine& line) { return std::vector<BillLine>{savedLine(line.k, "11")}; },
         "11", 1, "11", "0"},
        {"repriced", "HQ.plain",
         [this](const BillLine& line) {
             std::vector<BillLine> lines{savedLine(line.k)};
             lines.front().price = money("15");
             lines.front().reprice = true;
             return lines;
         },
         "0", 1, "15", "5.50"},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_payer = QStringLiteral("HQ.till%1").arg(++number);
        const BillLine sold = sell(c.type, "11", "0", "0");
        std::vector<BillLine> first{savedLine(sold.k, "5.50")};
        const auto firstMoney = moneyFor(first, "5.50");
        std::vector<BillLine> second = c.second(sold);
        ASSERT_TRUE(save(moneyFor(second, c.received), second).saved);
        const QStringList before = everything();
        const Currency credit = Billing::creditof(m_payer);
        dialogs().clear();

        const Billing::SaveResult result = save(firstMoney, first);

        EXPECT_FALSE(result.saved);
        EXPECT_TRUE(result.changedMeanwhile);
        EXPECT_TRUE(dialogs().wasAsked("Transaction Changed"));
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(Billing::creditof(m_payer), credit);
        EXPECT_EQ(count(QStringLiteral("[payment link] l, [order items] i where i.k = l.[order] "
                                       "and i.cancelled is not null and l.refunded is null")),
                  0)
            << "no money stays with a cancelled item";
        EXPECT_EQ(postedSince(0), Currency()) << "the ledger sums to 0";

        // Read again, as the window is told to: what is left to pay is paid once.
        Billing::reverify(first, true, m_payer);
        ASSERT_EQ(first.size(), c.linesAfter);
        if (first.empty())
            continue;
        EXPECT_EQ(first.front().pay, money(c.payAfter));
        EXPECT_EQ(first.front().price, money(c.priceAfter));
        ASSERT_TRUE(save(moneyFor(first, c.payAfter), first).saved);
        EXPECT_EQ(Billing::creditof(m_payer), credit);
        EXPECT_EQ(postedSince(0), Currency());
    }
}
