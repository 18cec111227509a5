// Recording a member at a lesson, with the charges and days out of contract it brings, on the
// contract school: Ben must sign the adult program and has not; Anna's is covered in November.
#include "schedule/RecordAttendance.h"

#include "tests/schedule/AttendanceSchool.h"

using Attendance::recordAttendance;

// Days in the queries are day numbers: 45614 is 18 November 2024 and 45621 is the 25th. The calls
// themselves take day, month and year, in that order.
class RecordAttendanceTest : public AttendanceSchool
{
protected:
    // The ledger balances and holds `sales` lines "Member Order".
    void expectBalancedLedger(int sales)
    {
        // Both sides of a booking are in amt with opposite signs, so a balanced ledger sums to
        // zero. SQLite's total() also gives 0.0 for no rows, so the count of lines below is what
        // tells a balanced ledger from an empty one.
        EXPECT_EQ(db().scalarNative("SELECT printf('%.2f', total(amt)) FROM ledger").toString(),
                  "0.00");
        EXPECT_EQ(count("ledger WHERE description = 'Member Order'"), sales);
    }
};

TEST_F(RecordAttendanceTest, RecordingTwiceWritesOnceAndTwoClassTimesTwice)
{
    const School& s = school();
    fee("HQ.lesson", "Lesson", 5);
    package("HQ.pkg", {{"HQ.lesson", 12.0}}, {s.ben});

    ASSERT_TRUE(recordAttendance(s.ben, s.monday, 18, 11, 2024, true));
    EXPECT_EQ(itemsOf(s.ben), QStringList({"HQ.lesson|11/18/2024|12.00|||2024-11-18|" +
                                           linkOf("HQ.lesson") + "|" + s.monday}))
        << "a lesson fee of the package carries the class time and no period";
    EXPECT_EQ(
        count("Attendance WHERE member = ? AND class = ? AND [when] = 45614", {s.ben, s.monday}),
        1);
    EXPECT_EQ(rows("SELECT contractconfigk, classtimek FROM [days out of contract] "
                   "WHERE memberk = ? AND [training date] = 45614",
                   {s.ben}),
              QStringList({s.adults + "|" + s.monday}));
    // 12.00 with its tax of 1.09 included: the sale and the tax each balanced.
    expectBalancedLedger(2);
    // The tax is 10 % and lies within the price: 12.00 * 0.1 / 1.1 = 1.09. The amount is compared
    // without its sign, whichever side it is booked on.
    EXPECT_EQ(count("ledger WHERE account = 'HQ.gstacc' AND abs(amt) = 1.09"), 1);
    EXPECT_EQ(count("[order] WHERE [membership number] = ? AND [order date] = 45614", {s.ben}), 1);

    const QStringList once = everything();
    // A repeated recording answers true, as the member is at the lesson either way. The snapshot
    // before and after covers the order and ledger too, so a second charge would show.
    EXPECT_TRUE(recordAttendance(s.ben, s.monday, 18, 11, 2024, true));
    EXPECT_EQ(everything(), once) << "the second recording changes nothing";

    // The date is the same and only the class time differs, so this is a second lesson with a fee
    // of its own. Member, class time and day together make a recording the same one.
    ASSERT_TRUE(recordAttendance(s.ben, s.wednesday, 18, 11, 2024, true));
    EXPECT_EQ(count("Attendance WHERE member = ? AND [when] = 45614", {s.ben}), 2);
    EXPECT_EQ(itemsOf(s.ben).size(), 2);
}

TEST_F(RecordAttendanceTest, WithoutChargesOrFeesNoOrderIsWritten)
{
    const School& s = school();
    fee("HQ.lesson", "Lesson", 5);
    package("HQ.pkg", {{"HQ.lesson", 12.0}}, {s.ben});

    // The last argument turns the charges off. The lesson and the day out of contract are still
    // written, although Ben's package has a lesson fee that would be billed otherwise.
    ASSERT_TRUE(recordAttendance(s.ben, s.monday, 25, 11, 2024, false));
    EXPECT_EQ(count("Attendance WHERE member = ? AND [when] = 45621", {s.ben}), 1);
    EXPECT_EQ(
        count("[days out of contract] WHERE memberk = ? AND [training date] = 45621", {s.ben}), 1);
    EXPECT_EQ(count("[order]"), 0);

    // Chloe has no package: attended, and nothing to bill.
    ASSERT_TRUE(recordAttendance(s.chloe, s.monday, 25, 11, 2024, true));
    EXPECT_EQ(count("Attendance WHERE member = ? AND [when] = 45621", {s.chloe}), 1);
    EXPECT_EQ(count("[order]"), 0);
    EXPECT_EQ(count("ledger"), 0);
}

TEST_F(RecordAttendanceTest, APeriodFeeIsBilledOncePerPeriodWithItsOrder)
{
    const School& s = school();
    fee("HQ.monthly", "Monthly training", 1);
    fee("HQ.once", "Joining fee", 2);
    package("HQ.pkg", {{"HQ.monthly", 50.0}, {"HQ.once", 30.0}}, {s.ben});
    // The link is read after the package is set up, since the billed items are expected to carry
    // it.
    const QString link = linkOf("HQ.monthly");

    // The lesson of the 18th bills November, the one of the 20th finds November billed already,
    // and 2 December opens the next period. A period ends on the day the next one starts, and the
    // item bears the date of the lesson that brought it.
    ASSERT_TRUE(recordAttendance(s.ben, s.monday, 18, 11, 2024, true));
    ASSERT_TRUE(recordAttendance(s.ben, s.wednesday, 20, 11, 2024, true));
    ASSERT_TRUE(recordAttendance(s.ben, s.monday, 2, 12, 2024, true));
    EXPECT_EQ(itemsOf(s.ben),
              QStringList({"HQ.monthly|Monthly training (Nov 2024)|50.00|2024-11-01|2024-12-01|"
                           "2024-11-18|" +
                               link + "|",
                           "HQ.monthly|Monthly training (Dec 2024)|50.00|2024-12-01|2025-01-01|"
                           "2024-12-02|" +
                               link + "|"}))
        << "the once-only fee is never billed by attendance";
    EXPECT_EQ(count("[order]"), 2) << "no order for the lesson that brought no fee";
    // Two orders make four lines.
    expectBalancedLedger(4);
}

TEST_F(RecordAttendanceTest, TheClassTimesExtraFeeAndATaxAddedToThePrice)
{
    const School& s = school();
    fee("HQ.mat", "Mat fee", 5, 8.0);
    fee("HQ.hour", "Private lesson", 4, {}, true, false);
    // The mat fee hangs on the class time and not on Chloe's package, which is why its item below
    // has an empty link. The duration is in minutes and feeds the hourly fee.
    db().execNative("UPDATE ClassTimes SET extrafee = 'HQ.mat', duration = 90 WHERE k = ?",
                    {s.monday});
    package("HQ.pkg", {{"HQ.hour", 10.0}}, {s.chloe});

    ASSERT_TRUE(recordAttendance(s.chloe, s.monday, 18, 11, 2024, true));
    QStringList items = itemsOf(s.chloe);
    // The order in which the two items are written is no part of the rule, so they are sorted
    // before the comparison.
    items.sort();
    // 10 an hour for 90 minutes is 15, with 10 % tax added on top.
    EXPECT_EQ(items, QStringList({"HQ.hour|11/18/2024|16.50|||2024-11-18|" + linkOf("HQ.hour") +
                                      "|" + s.monday,
                                  "HQ.mat|11/18/2024|8.00|||2024-11-18||" + s.monday}));
    EXPECT_EQ(count("[order items] WHERE taxdetail LIKE 'HQ.gst|HQ.gstacc|0.1|%'"), 2);
    // Both items share one order, and the ledger has two "Member Order" lines for it, as for an
    // order with a single item.
    expectBalancedLedger(2);
}

TEST_F(RecordAttendanceTest, FamilyMembersTakeTheirPlacesInThePeriod)
{
    const School& s = school();
    fee("HQ.monthly", "Monthly training", 1, {}, false);
    fee("HQ.lesson", "Lesson", 5, {}, false);
    package("HQ.pkg", {{"HQ.monthly", 50.0}, {"HQ.lesson", 12.0}}, {s.anna, s.ben, s.chloe});
    family({s.anna, s.ben, s.chloe});
    // Each pair is a place in the family and the amount off the price, not a percentage: the
    // second place pays 50 - 10 = 40. Chloe comes third, beyond the last pair, and gets the second
    // place's discount.
    discount("HQ.monthly", {{1, 0}, {2, 10}});
    discount("HQ.lesson", {{1, 2}, {2, 5}});

    // The order of recording gives out the places: Anna is first and pays the full 50 for the
    // month.
    for (const QString& m : {s.anna, s.ben, s.chloe})
        ASSERT_TRUE(recordAttendance(m, s.monday, 18, 11, 2024, true));
    const auto prices = [this](const QString& member) {
        return rows("SELECT oi.[item type] || ' ' || printf('%.2f', oi.buy) FROM [order items] "
                    "oi JOIN [order] o ON o.k = oi.[order] WHERE o.[membership number] = ? "
                    "ORDER BY oi.[item type]",
                    {member});
    };
    EXPECT_EQ(prices(s.anna), QStringList({"HQ.lesson 10.00", "HQ.monthly 50.00"}));
    // A lesson has no period, so every lesson fee counts as the family's first.
    EXPECT_EQ(prices(s.ben), QStringList({"HQ.lesson 10.00", "HQ.monthly 40.00"}));
    EXPECT_EQ(prices(s.chloe), QStringList({"HQ.lesson 10.00", "HQ.monthly 40.00"}));
}

TEST_F(RecordAttendanceTest, ADiscountToNothingBillsNothing)
{
    const School& s = school();
    fee("HQ.lesson", "Lesson", 5);
    package("HQ.pkg", {{"HQ.lesson", 12.0}}, {s.ben});
    discount("HQ.lesson", {{1, {}, 0}});

    // The discount takes the whole 12.00 away. An item of 0.00 would still need an order, so none
    // of them is written, but the attendance is.
    ASSERT_TRUE(recordAttendance(s.ben, s.monday, 18, 11, 2024, true));
    EXPECT_EQ(count("[order]"), 0);
    EXPECT_EQ(count("[order items]"), 0);
    EXPECT_EQ(count("ledger"), 0);
    EXPECT_EQ(count("Attendance WHERE member = ? AND [when] = 45614", {s.ben}), 1);
}

TEST_F(RecordAttendanceTest, AFailureAnywhereLeavesNothingAndAnswersFalse)
{
    const School& s = school();
    fee("HQ.lesson", "Lesson", 5);
    fee("HQ.monthly", "Monthly training", 1);
    package("HQ.pkg", {{"HQ.lesson", 12.0}, {"HQ.monthly", 50.0}}, {s.ben});
    family({s.ben, s.anna});
    // The family and its discount make the recording run more statements, and so give more places
    // to fail.
    discount("HQ.monthly", {{1, 0}, {2, 10}});
    const QStringList before = everything();

    int failures = 0;
    // Statement n is made to fail, for n = 1, 2, 3 and on, until n lies past the last statement
    // and the recording goes through. Each failure before that must leave the tables as they were.
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        db().failStatement(n);
        const bool recorded = recordAttendance(s.ben, s.monday, 18, 11, 2024, true);
        // The failure is lifted before everything() reads the tables, as its own statements could
        // otherwise be the ones that fail.
        db().clearFailure();
        if (recorded)
            break;
        ++failures;
        ASSERT_EQ(everything(), before);
        ASSERT_FALSE(db().inTransaction());
        // This ends the loop if the recording keeps answering false.
        ASSERT_LT(n, 200);
    }
    EXPECT_GT(failures, 8);
    // The recording that went through followed many failed ones, so two items and one day out of
    // contract also mean that none of those left a row behind.
    EXPECT_EQ(itemsOf(s.ben).size(), 2);
    EXPECT_EQ(count("[days out of contract] WHERE memberk = ?", {s.ben}), 1);
}

TEST_F(RecordAttendanceTest, NoDateNoRecording)
{
    const School& s = school();
    const QStringList before = everything();
    // November has 30 days. The date is refused and not moved on to 1 December.
    EXPECT_FALSE(recordAttendance(s.ben, s.monday, 31, 11, 2024, true));
    EXPECT_EQ(everything(), before);
}

TEST_F(RecordAttendanceTest, EachUncoveredRequirementListsTheDayAndTheUpkeepAgrees)
{
    const School& s = school();
    const QString sparring = requirement("Sparring", {2024, 9, 1}, {}, {s.ben, s.anna});
    // The listing is first brought up to date with the new requirement, so that later differences
    // can come only from the recordings.
    Attendance::purgeDaysOutOfContract(true);
    Attendance::addDaysOutOfContract(true);

    ASSERT_TRUE(recordAttendance(s.ben, s.monday, 18, 11, 2024, true));
    EXPECT_EQ(rows("SELECT contractconfigk FROM [days out of contract] WHERE memberk = ? "
                   "AND classtimek = ? AND [training date] = 45614 ORDER BY contractconfigk",
                   {s.ben, s.monday}),
              QStringList({s.adults, sparring}));

    // A day of recordings: Anna is covered for the adults but not for sparring; Chloe left the
    // adult program; Dev was never under a requirement.
    for (const QString& m : {s.anna, s.chloe, s.dev})
        ASSERT_TRUE(recordAttendance(m, s.monday, 18, 11, 2024, true));
    ASSERT_TRUE(recordAttendance(s.ben, s.wednesday, 20, 11, 2024, false));
    EXPECT_EQ(rows("SELECT memberk, contractconfigk FROM [days out of contract] "
                   "WHERE [training date] = 45614 AND memberk = ?",
                   {s.anna}),
              QStringList({s.anna + "|" + sparring}));

    // The listing built up by single recordings is compared, column by column, with one built anew
    // from the attendance. The full sort order keeps the sequence of the inserts out of it.
    const QStringList listed =
        rows("SELECT * FROM [days out of contract] ORDER BY contractconfigk, memberk, "
             "[training date], classtimek");
    Attendance::purgeDaysOutOfContract(true);
    Attendance::addDaysOutOfContract(true);
    EXPECT_EQ(rows("SELECT * FROM [days out of contract] ORDER BY contractconfigk, memberk, "
                   "[training date], classtimek"),
              listed);
}
