// The totals of a transaction: money handed out from the top and taken back from the bottom,
// typed (locked) Pay amounts, refunds, credit, the labels, the OK rule, amount texts, the Pay
// clamp and a member's credit.
#include "billing/PaymentTotals.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "tests/support/SchemaTest.h"
#include "tests/support/TestValues.h"

#include <gtest/gtest.h>

using Billing::BillMoney;
using Billing::PaymentTotals;
using Billing::TypedAmounts;
using Db::Currency;

namespace {

// Owing and pay are left unset here on purpose: recalc works out owing as price less paid, and
// tests that need a starting pay, a lock or a supplied mark set it on the returned row.
BillMoney bill(const char* price, const char* paid = "0")
{
    BillMoney row;
    row.price = money(price);
    row.paid = money(paid);
    return row;
}

// Gives the whole Pay column as two-decimal text, so one comparison checks each row and its order,
// and a failure prints readable amounts.
QStringList pays(const std::vector<BillMoney>& rows)
{
    QStringList texts;
    for (const BillMoney& row : rows)
        texts << row.pay.toString(2);
    return texts;
}

// The window's two amount boxes as the totals read them.
struct Boxes
{
    Currency received;
    Currency retained;
    // The lambda holds a pointer to this object and reads the amounts when it is called, not when
    // it is made. The Boxes must therefore outlive the recalc that uses the reader.
    PaymentTotals::ReadAmounts reader()
    {
        return [this] { return TypedAmounts{received, retained}; };
    }
};

} // namespace

// With 80 received, the top bill takes its full 60 and the second gets the remaining 20 of its 50.
// Owing still reads 110, since it counts what the bills owe before this money is applied.
TEST(PaymentTotalsTest, HandsOutFromTheTopAndTakesBackFromTheBottom)
{
    PaymentTotals totals;
    std::vector<BillMoney> rows{bill("60"), bill("50")};
    Boxes boxes{money("80"), {}};

    ASSERT_TRUE(totals.recalc(rows, {}, boxes.reader()));
    EXPECT_EQ(pays(rows), (QStringList{"60.00", "20.00"}));
    EXPECT_EQ(rows[1].owing, money("50"));
    EXPECT_EQ(totals.allocated(), money("80"));
    EXPECT_EQ(totals.owingnet(), money("110"));
    EXPECT_EQ(totals.change(), Currency());
    EXPECT_EQ(totals.allocatedLabel().text, "$80.00");
    EXPECT_EQ(totals.owingLabel().text, "$110.00");
    const Billing::TotalsLabel plain = totals.changeLabel();
    EXPECT_EQ(plain.text, "$0.00");
    EXPECT_FALSE(plain.bold);
    EXPECT_EQ(plain.rgb, 0u);

    // The rows still hold 60 and 20 from the first run, which is 50 more than the 30 now received.
    // The bottom row gives up its 20 first, then the top row gives up the other 30.
    boxes.received = money("30");
    ASSERT_TRUE(totals.recalc(rows, {}, boxes.reader()));
    EXPECT_EQ(pays(rows), (QStringList{"30.00", "0.00"}));
    EXPECT_EQ(totals.allocated(), money("30"));
    EXPECT_EQ(totals.change(), Currency());
}

TEST(PaymentTotalsTest, ALockedPayKeepsItsAmountAndTheChangeStaysPut)
{
    PaymentTotals totals;
    std::vector<BillMoney> rows{bill("60"), bill("50")};
    Boxes boxes{money("80"), {}};
    ASSERT_TRUE(totals.recalc(rows, {}, boxes.reader()));

    // Stands for a user typing 10 over the 60 already handed out. The change becomes 80 - 10 - 20
    // = 50, and the second row stays at 20 although it owes 30 more. The second pass proves that a
    // repeated recalc does not hand that 50 out either.
    rows[0].pay = money("10");
    rows[0].locked = true;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(totals.recalc(rows, {}, boxes.reader()));
        EXPECT_EQ(pays(rows), (QStringList{"10.00", "20.00"}));
        EXPECT_EQ(totals.allocated(), money("30"));
        EXPECT_EQ(totals.change(), money("50"));
        const Billing::TotalsLabel change = totals.changeLabel();
        EXPECT_EQ(change.text, "$50.00");
        EXPECT_TRUE(change.bold);
        EXPECT_EQ(change.rgb, Billing::kChangeOverRgb);
    }
}

// Retained credit is set aside before any bill is paid: 40 - 50 leaves -10, so the bill gets
// nothing and the shortfall appears as negative change, written in parentheses.
TEST(PaymentTotalsTest, RetainedCreditAboveTheMoneyShowsRedChangeAndBlocksOk)
{
    PaymentTotals totals;
    std::vector<BillMoney> rows{bill("40")};
    Boxes boxes{money("40"), money("50")};
    ASSERT_TRUE(totals.recalc(rows, {}, boxes.reader()));

    EXPECT_EQ(pays(rows), (QStringList{"0.00"}));
    EXPECT_EQ(totals.change(), money("-10"));
    EXPECT_EQ(totals.changeLabel().text, "($10.00)");
    const Billing::TotalsLabel change = totals.changeLabel();
    EXPECT_TRUE(change.bold);
    EXPECT_EQ(change.rgb, Billing::kChangeShortRgb);
    EXPECT_FALSE(Billing::checkok({true,
                                   money("40"),
                                   money("50"),
                                   {},
                                   totals.allocated(),
                                   totals.change(),
                                   totals.owingnet(),
                                   {}}));
}

// The cancelled line was paid 30 and its pay of -30 gives that back, so 30 reaches the other bill
// with no money received and no credit. Allocated is 30 - 30 = 0, and nothing remains as change.
TEST(PaymentTotalsTest, ACancelledLineFreesItsRefundOnceAndTakesNothing)
{
    PaymentTotals totals;
    BillMoney cancelled = bill("30", "30");
    cancelled.pay = money("-30");
    cancelled.supplied = QStringLiteral("Cancel");
    std::vector<BillMoney> rows{bill("50"), cancelled};
    Boxes boxes;

    // Later runs (every keystroke, every activation) must not hand the refund out again.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(totals.recalc(rows, {}, boxes.reader()));
        EXPECT_EQ(pays(rows), (QStringList{"30.00", "-30.00"}));
        EXPECT_EQ(totals.allocated(), Currency());
        EXPECT_EQ(totals.change(), Currency());
    }
}

// Unlike money received, credit lowers the owing figure: 50 - 70 would be -20 and is held at zero.
// The bills take 50 of the 70, and the other 20 shows as change.
TEST(PaymentTotalsTest, CreditPaysTheBillsAndOwingNeverGoesBelowZero)
{
    PaymentTotals totals;
    std::vector<BillMoney> rows{bill("30"), bill("20")};
    Boxes boxes;
    ASSERT_TRUE(totals.recalc(rows, money("70"), boxes.reader()));

    EXPECT_EQ(pays(rows), (QStringList{"30.00", "20.00"}));
    EXPECT_EQ(totals.owingnet(), Currency());
    EXPECT_EQ(totals.owingLabel().text, "$0.00");
    EXPECT_EQ(totals.change(), money("20"));
    EXPECT_TRUE(Billing::checkok({true,
                                  money("0"),
                                  money("0"),
                                  money("70"),
                                  totals.allocated(),
                                  totals.change(),
                                  totals.owingnet(),
                                  {}}));
}

// Only the last bill can take money, so 100 - 15 = 85 is change. The returned line is skipped
// although its price of 25 is unpaid, and the second because 40 - 40 leaves nothing owing.
TEST(PaymentTotalsTest, ReturnAndCancelLinesAndPaidLinesTakeNoMoney)
{
    PaymentTotals totals;
    BillMoney returned = bill("25");
    returned.supplied = QStringLiteral("Return");
    std::vector<BillMoney> rows{returned, bill("40", "40"), bill("15")};
    Boxes boxes{money("100"), {}};
    ASSERT_TRUE(totals.recalc(rows, {}, boxes.reader()));

    EXPECT_EQ(pays(rows), (QStringList{"0.00", "0.00", "15.00"}));
    EXPECT_EQ(rows[1].owing, Currency());
    EXPECT_EQ(totals.change(), money("85"));
}

TEST(PaymentTotalsTest, ACallWhileRunningReturnsAtOnce)
{
    PaymentTotals totals;
    std::vector<BillMoney> rows{bill("60")};
    Boxes boxes{money("80"), {}};
    // Collects the result of each nested call. The two entries expected below also pin that one
    // recalc reads the amounts twice, so a reader has to bear being called more than once per run.
    std::vector<bool> nested;
    // Reading the boxes rewrites them, and their change handlers ask for totals again.
    const PaymentTotals::ReadAmounts read = [&] {
        nested.push_back(totals.recalc(rows, {}, boxes.reader()));
        return TypedAmounts{boxes.received, boxes.retained};
    };
    ASSERT_TRUE(totals.recalc(rows, {}, read));

    EXPECT_EQ(nested, (std::vector<bool>{false, false}));
    EXPECT_EQ(pays(rows), (QStringList{"60.00"}));
    EXPECT_FALSE(totals.running());
    // A finished run has to release the mark, or this call would be turned away like the nested
    // ones.
    EXPECT_TRUE(totals.recalc(rows, {}, boxes.reader()));
}

TEST(PaymentTotalsTest, TheRunningMarkClearsWhenReadingFails)
{
    PaymentTotals totals;
    std::vector<BillMoney> rows{bill("60")};
    // The reader throws a plain int, so the mark has to be cleared by unwinding and not by a
    // handler for one exception type. If it stayed set, later recalcs would return false without
    // doing anything.
    EXPECT_ANY_THROW(totals.recalc(rows, {}, []() -> TypedAmounts { throw 1; }));
    EXPECT_FALSE(totals.running());
}

TEST(PaymentTotalsTest, TheOkRule)
{
    struct Case
    {
        const char* what;
        // Filled by position: member or not, received, retained, credit, allocated, change, owing,
        // then one supply tick per line. An amount of nullopt means the box holds no valid amount.
        Billing::OkInputs in;
        bool ok;
        const char* names = nullptr; // the box or column the refusal names
    };
    // For a member, the allocation may reach received plus credit less retained: 50 + 20 - 10 = 60
    // passes and 60.01 does not. For a non-member, the money kept has to meet what is owing, as in
    // 20.00 - 7.60 = 12.40. A tick of false blocks the sale, while nullopt, a line without a box,
    // does not. The 0.10 and 0.20 case needs exact decimal sums, as binary fractions would miss
    // 0.30.
    const std::vector<Case> cases{
        {"member, nothing at hand nor allocated",
         {true, money("0"), money("0"), {}, {}, {}, money("100"), {}},
         true},
        {"member, money covers allocation and retained credit",
         {true, money("50"), money("10"), money("20"), money("60"), {}, {}, {}},
         true},
        {"member, allocation above the money",
         {true, money("50"), money("10"), money("20"), money("60.01"), {}, {}, {}},
         false,
         "Allocated"},
        {"non-member, nothing paid of 100",
         {false, money("0"), money("0"), {}, {}, {}, money("100"), {}},
         false,
         "Owing"},
        {"non-member, 0.10 and 0.20 paid with 0.30",
         {false,
          money("0.30"),
          money("0"),
          {},
          money("0.3"),
          {},
          money("0.1") + money("0.2"),
          {true, true}},
         true},
        {"non-member, a goods line not handed over",
         {false, money("0.30"), money("0"), {}, money("0.3"), {}, money("0.3"), {true, false}},
         false,
         "Supplied"},
        {"non-member, lines without a tick box",
         {false, money("12.40"), money("0"), {}, {}, {}, money("12.4"), {std::nullopt, true}},
         true},
        {"non-member, change given back",
         {false, money("20.00"), money("0"), {}, {}, money("7.60"), money("12.40"), {}},
         true},
        {"member, the amount received no amount",
         {true, std::nullopt, money("0"), money("500"), {}, {}, {}, {}},
         false,
         "Amount Received"},
        {"non-member, the retained credit no amount",
         {false, money("12.40"), std::nullopt, {}, {}, {}, money("12.4"), {}},
         false,
         "Retained Credit"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Billing::checkok(c.in), c.ok) << c.what;
        const QString why = Billing::whyNotOk(c.in);
        // The reason must be empty exactly when the rule passes; otherwise a refusal could come
        // without an explanation, or an accepted transaction with one.
        EXPECT_EQ(why.isEmpty(), c.ok) << c.what;
        if (c.names) {
            EXPECT_TRUE(why.contains(QLatin1String(c.names)))
                << c.what << ": " << why.toStdString();
        }
    }
}

// Owing is price less paid, and pay is held between zero and owing: with 50 - 10 = 40 owing, 45
// becomes 40 and -5 becomes 0. A negative price is raised to zero first, so nothing is owing and a
// pay of 3 drops to 0.
TEST(PaymentTotalsTest, ClampPayKeepsPayWithinWhatIsOwing)
{
    struct Case
    {
        const char *price, *paid, *pay, *priceAfter, *owing, *payAfter;
    };
    const std::vector<Case> cases{
        {"50", "10", "20", "50", "40", "20"},
        {"50", "10", "45", "50", "40", "40"},
        {"50", "10", "-5", "50", "40", "0"},
        {"-8", "0", "3", "0", "0", "0"},
    };
    for (const Case& c : cases) {
        Currency price = money(c.price);
        // Purely an output of clamppay, whereas price and pay go in and may come back changed,
        // which is why they are rebuilt for each case.
        Currency owing;
        Currency pay = money(c.pay);
        Billing::clamppay(price, money(c.paid), owing, pay);
        EXPECT_EQ(price, money(c.priceAfter)) << c.price << " " << c.pay;
        EXPECT_EQ(owing, money(c.owing)) << c.price << " " << c.pay;
        EXPECT_EQ(pay, money(c.payAfter)) << c.price << " " << c.pay;
    }
}

// A half cent goes to the even neighbour: 0.125 falls to 0.12 and 0.135 rises to 0.14. The large
// bill checks that 0.50 survives beside 30000000, where single-precision numbers are 2 apart and
// would lose it.
TEST(PaymentTotalsTest, CentsRoundHalfToEvenWithoutASilentZero)
{
    EXPECT_EQ(money("0.125").roundCents(), money("0.12"));
    EXPECT_EQ(money("0.135").roundCents(), money("0.14"));
    PaymentTotals totals;
    std::vector<BillMoney> rows{bill("30000000")};
    Boxes boxes{money("30000000.50"), {}};
    ASSERT_TRUE(totals.recalc(rows, {}, boxes.reader()));
    EXPECT_EQ(totals.allocated(), money("30000000"));
    EXPECT_EQ(totals.change(), money("0.50"));
}

// Members entered or not: an entered member's credit is read from the stored money, a payer who
// is no member from the payments themselves, and both give the same figures.
class CreditOfTest : public SchemaTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        if (GetParam()) {
            for (const char* member : {"HQ.m1", "HQ.m2"})
                db().execute(QStringLiteral("INSERT INTO Members (db, k) VALUES ('HQ', ?)"),
                             {QString::fromLatin1(member)});
        }
    }
    // Leaving accountk out stores null, which makes the row the member's own money. With an
    // account set it counts as a supplier payment, and neither it nor its links touch the credit.
    // A negative amount is money paid out.
    void pay(const QString& k, const QString& member, const char* amount,
             const QVariant& accountk = {})
    {
        db().execute(QStringLiteral("INSERT INTO [payments] (db, k, [membership number], amount, "
                                    "accountk) VALUES ('HQ', ?, ?, ?, ?)"),
                     {k, member, QVariant::fromValue(money(amount)), accountk});
    }
    // A link uses up credit only while refunded is null. The links can share one order key because
    // the credit depends on the payment they belong to, not on the order.
    void link(const QString& payment, const char* amount, const QVariant& refunded = {})
    {
        db().execute(QStringLiteral("INSERT INTO [payment link] (db, payment, [order], amount, "
                                    "refunded) VALUES ('HQ', ?, 'HQ.o1', ?, ?)"),
                     {payment, QVariant::fromValue(money(amount)), refunded});
    }
};

// A payer with no payments has zero credit, not an error. After that, 100 + 120 = 220, and the
// links of 100 and 50 leave 70.
TEST_P(CreditOfTest, PaymentsLessTheirLinks)
{
    EXPECT_EQ(Billing::creditof(QStringLiteral("HQ.m1")), Currency());

    pay(QStringLiteral("HQ.p1"), QStringLiteral("HQ.m1"), "100");
    pay(QStringLiteral("HQ.p2"), QStringLiteral("HQ.m1"), "120");
    EXPECT_EQ(Billing::creditof(QStringLiteral("HQ.m1")), money("220"));

    link(QStringLiteral("HQ.p1"), "100");
    link(QStringLiteral("HQ.p2"), "50");
    EXPECT_EQ(Billing::creditof(QStringLiteral("HQ.m1")), money("70"));
}

// For HQ.m1, 100 - 30 - 10 = 60: the refunded link of 40 and the supplier payment of 500 with its
// link are left out. For HQ.m2, 80 - 5 + 7 = 82, the 7 being stored under a key in different case.
TEST_P(CreditOfTest, RefundedLinksPayoutsAndSupplierPaymentsAndOthersMoney)
{
    pay(QStringLiteral("HQ.p1"), QStringLiteral("HQ.m1"), "100");
    link(QStringLiteral("HQ.p1"), "30");
    link(QStringLiteral("HQ.p1"), "40", 46000.5);
    pay(QStringLiteral("HQ.p2"), QStringLiteral("HQ.m1"), "-10"); // change given back
    pay(QStringLiteral("HQ.s1"), QStringLiteral("HQ.m1"), "500", QStringLiteral("HQ.bank"));
    link(QStringLiteral("HQ.s1"), "200");
    pay(QStringLiteral("HQ.p3"), QStringLiteral("HQ.m2"), "80");
    link(QStringLiteral("HQ.p3"), "5");
    pay(QStringLiteral("HQ.p4"), QStringLiteral("hq.M2"), "7"); // keys compare without case

    EXPECT_EQ(Billing::creditof(QStringLiteral("HQ.m1")), money("60"));
    EXPECT_EQ(Billing::creditof(QStringLiteral("HQ.m2")), money("82"));
    // The quotes are part of the key, which matches no payer. Were the text spliced into the
    // query, the condition would hold for all rows and other payers' money would be summed.
    EXPECT_EQ(Billing::creditof(QStringLiteral("HQ.m1' OR '1'='1")), Currency());
}

// Bool() runs each test above twice, with false and with true. The name function replaces the
// default numeric suffixes, and its results must be unique and free of spaces for the test names
// to be valid.
INSTANTIATE_TEST_SUITE_P(MembersEnteredOrNot, CreditOfTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Members" : "PayersWithoutAMemberRow";
                         });
