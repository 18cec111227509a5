// The ledger block: how pairs merge into lines, what posting writes (once), which accounts are
// reloaded, and that nothing is booked to an account that is not there.
#include "core/LedgerBlock.h"

#include "billing/Financials.h"
#include "billing/cLedgerBlock.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"
#include "tests/billing/LedgerTest.h"

using Billing::cLedgerBlock;

namespace {

// One movement of money: the amount is taken from the first account and added to the second, so A
// to B for 10 gives A -10.00 and B 10.00.
struct Pair
{
    const char* from;
    const char* to;
    const char* amount;
    QTime time;
    const char* description;
};

} // namespace

class LedgerBlockTest : public LedgerTest
{
protected:
    // The day is fixed, so moments in these tests differ only by their time.
    QDateTime at(QTime time) const { return QDateTime(QDate(2024, 11, 15), time); }

    void add(cLedgerBlock& block, const Pair& pair)
    {
        block.addLedger(QString::fromLatin1(pair.from), QString::fromLatin1(pair.to),
                        money(pair.amount), at(pair.time), QString::fromLatin1(pair.description));
    }
};

// Checks merging through the rows that posting writes, not through the block's own lines.
TEST_F(LedgerBlockTest, PairsMergeByAccountMomentAndDescriptionAndPostPositiveFirst)
{
    const QTime nine(9, 0);
    const QTime three(15, 0);
    struct Case
    {
        const char* name;
        std::vector<Pair> pairs;
        QStringList rows;
    };
    // Lines merge only when account, moment and description all agree. Positive and negative sums
    // are kept apart: 10 from A to B and 4 back leave A with 4.00 and -10.00, not a net -6.00. The
    // positive row of a line is written first, even when both sides name one account.
    const Case cases[] = {
        {"the same way twice adds up",
         {{"A", "B", "10", nine, "X"}, {"A", "B", "5", nine, "X"}},
         {"A -15.00 X", "B 15.00 X"}},
        {"back and forth keeps both movements",
         {{"A", "B", "10", nine, "X"}, {"B", "A", "4", nine, "X"}},
         {"A 4.00 X", "A -10.00 X", "B 10.00 X", "B -4.00 X"}},
        {"two times of one day stay apart",
         {{"A", "B", "10", nine, "X"}, {"A", "B", "10", three, "X"}},
         {"A -10.00 X", "B 10.00 X", "A -10.00 X", "B 10.00 X"}},
        {"two descriptions stay apart",
         {{"A", "B", "10", nine, "X"}, {"A", "B", "3", nine, "Y"}},
         {"A -10.00 X", "B 10.00 X", "A -3.00 Y", "B 3.00 Y"}},
        {"amount 0 adds nothing", {{"A", "B", "0", nine, "X"}}, {}},
        {"one account on both sides", {{"A", "A", "2.50", nine, "X"}}, {"A 2.50 X", "A -2.50 X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the table so that the rows read below belong to this case alone.
        db().execute(QStringLiteral("delete from ledger"));
        cLedgerBlock block;
        for (const Pair& pair : c.pairs)
            add(block, pair);
        block.post();
        EXPECT_EQ(postedRows(), c.rows);
        // A pair adds as much as it takes away, so whatever was merged, the posted rows must sum
        // to zero.
        EXPECT_EQ(postedTotal(), Db::Currency());
    }
}

TEST_F(LedgerBlockTest, RowsCarryTheDayTheSourceAndTheTextAsGiven)
{
    // The quote, bracket and semicolon would break out of a statement built by joining text; here
    // they must come back unchanged.
    const QString description = QStringLiteral("Kim's belt'); delete from ledger; --");
    // Neither source nor source type is set on this block, so both columns must be null in its
    // rows, not empty or 0.
    cLedgerBlock untouched;
    untouched.addLedger(QStringLiteral("A"), QStringLiteral("B"), money("1.25"), at(QTime(16, 45)),
                        description);
    untouched.post();
    cLedgerBlock purchase;
    purchase.setSrc(QStringLiteral("HQ.po7"));
    purchase.setSrctype(2);
    purchase.addLedger(QStringLiteral("A"), QStringLiteral("B"), money("3"), at(QTime(9, 0)),
                       QStringLiteral("Stock"));
    purchase.post();

    // Two pairs of two rows make four. Sorted by id, the first row belongs to the block without a
    // source and the last to the purchase.
    const auto rs = db().openRecordset(QStringLiteral("select * from ledger order by id"));
    ASSERT_EQ(rs->recordCount(), 4);
    EXPECT_EQ(rs->text(QStringLiteral("description")), description);
    EXPECT_EQ(rs->doubleValue(QStringLiteral("stamp")), Db::toSerial(QDate(2024, 11, 15)))
        << "the time of day is dropped";
    EXPECT_TRUE(rs->isNull(QStringLiteral("src")));
    EXPECT_TRUE(rs->isNull(QStringLiteral("srctype")));
    EXPECT_EQ(rs->text(QStringLiteral("k")), QStringLiteral("HQ.") + rs->text("id"));
    rs->moveLast();
    EXPECT_EQ(rs->text(QStringLiteral("src")), QStringLiteral("HQ.po7"));
    EXPECT_EQ(rs->longValue(QStringLiteral("srctype")), 2);
}

TEST_F(LedgerBlockTest, ASecondPostWritesOnlyWhatWasAddedSince)
{
    cLedgerBlock block;
    add(block, {"A", "B", "10", QTime(9, 0), "X"});
    block.post();
    // Nothing was added since the first post, so this one must write no rows.
    block.post();
    EXPECT_EQ(postedRows(), QStringList({"A -10.00 X", "B 10.00 X"}));

    // Same accounts, moment and description as the posted 10, yet it must not merge with it: the
    // new rows carry 5.00, not 15.00.
    add(block, {"A", "B", "5", QTime(9, 0), "X"});
    block.post();
    EXPECT_EQ(postedRows(), QStringList({"A -10.00 X", "B 10.00 X", "A -5.00 X", "B 5.00 X"}));
}

TEST_F(LedgerBlockTest, AFailedPostWritesNothingAndCanBeRetried)
{
    cLedgerBlock block;
    add(block, {"A", "B", "10", QTime(9, 0), "X"});
    add(block, {"C", "D", "4", QTime(9, 0), "Y"});
    // The two pairs make four rows, and the failure moves from statement 1 to 4. A late failure is
    // the telling one, because rows written before it must be undone as well.
    for (int failing = 1; failing <= 4; ++failing) {
        SCOPED_TRACE(failing);
        db().failStatement(failing);
        EXPECT_THROW(block.post(), talvora::Error);
        // Cleared before the count below, which runs a statement of its own.
        db().clearFailure();
        EXPECT_EQ(ledgerRowCount(), 0);
    }
    // The block must still hold its lines after four failed attempts, or this post would write
    // nothing.
    block.post();
    EXPECT_EQ(ledgerRowCount(), 4);
}

TEST_F(LedgerBlockTest, ReloadAsksForEachAccountOnceInTheOrderFirstTouched)
{
    QStringList asked;
    // The reloader is shared beyond this test and refers to a local list; the fixture's TearDown
    // removes it.
    Financials::setAccountReloader([&](const QString& account) { asked << account; });
    cLedgerBlock block;
    add(block, {"A", "B", "10", QTime(9, 0), "X"});
    // A takes part in all three pairs but may be asked for only once, and B keeps its place ahead
    // of C.
    add(block, {"A", "C", "2", QTime(10, 0), "Y"});
    add(block, {"B", "A", "1", QTime(9, 0), "Z"});
    block.post();
    block.reloadaccounts();
    EXPECT_EQ(asked, QStringList({"A", "B", "C"}));
    block.reloadaccounts();
    EXPECT_EQ(asked.size(), 3) << "a second reload asks again for nothing";
}

TEST_F(LedgerBlockTest, AnAmountForNoAccountIsRefusedAndNothingIsWritten)
{
    cLedgerBlock block;
    add(block, {"A", "B", "10", QTime(9, 0), "X"});
    // The empty account is on the receiving side, so the refusal must come before A is charged;
    // otherwise A would stand at -15.00 below.
    EXPECT_THROW(block.addLedger(QStringLiteral("A"), QString(), money("5"), at(QTime(9, 0)),
                                 QStringLiteral("X")),
                 talvora::Error);
    EXPECT_EQ(linesOf(block), QStringList({"A -10.00 X", "B +10.00 X"}));
    // The function that writes a single row directly must refuse an empty account too.
    EXPECT_THROW(Financials::addledgerrow(QString(), -1, {}, money("5"), QStringLiteral("X"),
                                          at(QTime(9, 0))),
                 talvora::Error);
    EXPECT_EQ(ledgerRowCount(), 0);
}

TEST_F(LedgerBlockTest, CodeBelowBillingCreatesTheRegisteredBlock)
{
    // Has to come before the registration. It holds whatever test ran earlier, because TearDown
    // clears the factory.
    EXPECT_THROW(LedgerBlock::create(), talvora::Error) << "no ledger registered";
    Financials::registerLedgerBlock();
    std::unique_ptr<LedgerBlock> block = LedgerBlock::create();
    ASSERT_NE(dynamic_cast<cLedgerBlock*>(block.get()), nullptr);
}
