// The period commands on a schedule in memory: splitting, moving, stretching, cutting and
// deleting coverage, joining periods that meet, the first payment of a clicked day, the
// re-planned payments put in place, and what the calendar's menu offers on a day.
#include "billing/CoverageCommands.h"

#include "billing/CoverageMenuItems.h"
#include "tests/support/TestValues.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace CoverageCommands;

namespace {

// "key first..last" for each live period, "(gone key)" for each removed stored one.
QStringList periodsOf(const CoverageSchedule& schedule)
{
    QStringList out;
    for (const CoveragePeriod& p : schedule.periods) {
        // A period without a stored key prints as "new", so the expected lists show whether a
        // command kept the stored row or made a fresh period.
        const QString key = p.coveragek.isEmpty() ? QStringLiteral("new") : p.coveragek;
        if (p.deleted) {
            // A removed period that was never stored prints nothing, so to these tests it looks
            // the same as one taken out of the list.
            if (!p.coveragek.isEmpty())
                out << QStringLiteral("(gone %1)").arg(key);
            continue;
        }
        out << QStringLiteral("%1 %2..%3")
                   .arg(key, p.startdate.toString(Qt::ISODate), p.enddate.toString(Qt::ISODate));
    }
    return out;
}

// One stored period of 31 days, 1 to 31 May 2005, with no payments. Commands change the schedule
// in place, so a table test takes a fresh one for each case.
CoverageSchedule mayOnly()
{
    CoverageSchedule schedule;
    schedule.periods.append({QStringLiteral("HQ.1"), may(1), may(31)});
    return schedule;
}

} // namespace

TEST(CoverageCommandsTest, DelayingFromADayMovesTheRestOfThePeriodByTheShift)
{
    struct Case
    {
        // Target for the cover that starts on 10 May. A target on or before that day is refused:
        // the call returns false and the period stays whole.
        QDate to;
        QStringList periods;
        bool changed;
    };
    const Case cases[] = {
        // 10 days later: the 22 days from 10 May on stay covered.
        {may(20), {"HQ.1 2005-05-01..2005-05-09", "new 2005-05-20..2005-06-10"}, true},
        {may(5), {"HQ.1 2005-05-01..2005-05-31"}, false},
        {may(10), {"HQ.1 2005-05-01..2005-05-31"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.toString(Qt::ISODate).toStdString());
        CoverageSchedule schedule = mayOnly();
        EXPECT_EQ(delayCover(schedule, may(10), c.to), c.changed);
        EXPECT_EQ(periodsOf(schedule), c.periods);
    }
}

// The length is kept by moving the end with the start: 31 days from 1 July end on 31 July. The
// stored key stays on the moved period.
TEST(CoverageCommandsTest, MovingTheStartKeepsThePeriodsLength)
{
    CoverageSchedule schedule = mayOnly();
    EXPECT_TRUE(moveCover(schedule, 0, QDate(2005, 7, 1)));
    EXPECT_EQ(periodsOf(schedule), QStringList{"HQ.1 2005-07-01..2005-07-31"});

    // The start proposed for a click on 10 May, taken as it stands, changes nothing.
    schedule = mayOnly();
    // periodOf turns the clicked day into the index that moveCover takes, here 0. The period
    // already starts on 1 May, so the call reports no change.
    EXPECT_FALSE(moveCover(schedule, periodOf(schedule, may(10)), may(1)));
    EXPECT_EQ(periodsOf(schedule), QStringList{"HQ.1 2005-05-01..2005-05-31"});
}

// A date before the start moves the start and a date after the end moves the end, while the other
// end stays put. A date inside the period, such as 15 May, returns false.
TEST(CoverageCommandsTest, StretchingReachesOutsideThePeriodOnly)
{
    struct Case
    {
        QDate to;
        bool changed;
        const char* period;
    };
    const Case cases[] = {
        {may(15), false, "HQ.1 2005-05-01..2005-05-31"},
        {QDate(2005, 4, 20), true, "HQ.1 2005-04-20..2005-05-31"},
        {QDate(2005, 6, 12), true, "HQ.1 2005-05-01..2005-06-12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        CoverageSchedule schedule = mayOnly();
        EXPECT_EQ(stretchCover(schedule, 0, c.to), c.changed);
        EXPECT_EQ(periodsOf(schedule), QStringList{c.period});
    }
}

TEST(CoverageCommandsTest, CuttingAndDeletingWorkOnThePeriodOfTheDay)
{
    CoverageSchedule schedule = mayOnly();
    // The given day stays covered by either cut: 1..31 May becomes 10..31, then 10..20. The order
    // matters, since the third call fails only because 25 May has just been cut off.
    EXPECT_TRUE(cutStart(schedule, may(10)));
    EXPECT_TRUE(cutEnd(schedule, may(20)));
    EXPECT_FALSE(cutEnd(schedule, may(25))) << "no period holds the day";
    EXPECT_EQ(periodsOf(schedule), QStringList{"HQ.1 2005-05-10..2005-05-20"});

    EXPECT_FALSE(deletePeriod(schedule, 0)) << "the last period stays";
    EXPECT_EQ(schedule.livePeriodCount(), 1);
    // A second live period, stored or not, is enough to let the first be deleted.
    schedule.periods.append({QString(), QDate(2005, 7, 1), QDate(2005, 7, 31)});
    EXPECT_TRUE(deletePeriod(schedule, 0));
    // The deleted stored period stays in the list with its flag set, which is why its key can
    // still be printed.
    EXPECT_EQ(periodsOf(schedule), (QStringList{"(gone HQ.1)", "new 2005-07-01..2005-07-31"}));
}

TEST(CoverageCommandsTest, MergingJoinsUntilNoPeriodsMeetAndKeepsStoredRows)
{
    struct Case
    {
        const char* name;
        QList<CoveragePeriod> periods;
        QStringList merged;
    };
    const auto march = [](int day) { return QDate(2005, 3, day); };
    const QString a = QStringLiteral("HQ.a");
    const QString b = QStringLiteral("HQ.b");
    // Periods meet when they overlap or when one starts the day after the other ends; a free day,
    // such as 5 March between 4 and 6, keeps them apart. The bridge case needs repeated joining:
    // 1..5 and 6..8 give 1..8, which now overlaps 7..15 and gives 1..15. A stored key outlives a
    // new period even when the new one is listed first, and of two stored periods the first listed
    // survives while the other is marked deleted.
    const Case cases[] = {
        {"stored periods that touch",
         {{a, march(1), march(10)}, {b, march(11), march(20)}},
         {"HQ.a 2005-03-01..2005-03-20", "(gone HQ.b)"}},
        {"a new period over a stored one",
         {{a, march(1), march(10)}, {QString(), march(5), march(20)}},
         {"HQ.a 2005-03-01..2005-03-20"}},
        {"a new period that bridges two stored ones",
         {{a, march(1), march(5)}, {b, march(7), march(15)}, {QString(), march(6), march(8)}},
         {"HQ.a 2005-03-01..2005-03-15", "(gone HQ.b)"}},
        {"a new period over two stored ones",
         {{a, march(5), march(10)}, {b, march(20), march(25)}, {QString(), march(1), march(30)}},
         {"HQ.a 2005-03-01..2005-03-30", "(gone HQ.b)"}},
        {"a new period before a stored one",
         {{QString(), march(1), march(4)}, {a, march(5), march(10)}},
         {"HQ.a 2005-03-01..2005-03-10"}},
        {"a day apart",
         {{a, march(1), march(4)}, {b, march(6), march(10)}},
         {"HQ.a 2005-03-01..2005-03-04", "HQ.b 2005-03-06..2005-03-10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoverageSchedule schedule;
        schedule.periods = c.periods;
        merge(schedule);
        EXPECT_EQ(periodsOf(schedule), c.merged);
    }
}

// Three payments that begin at the 2nd instalment, so an index in the list and an instalment
// number can't be confused: index 1 holds the 3rd.
class CoveragePaymentsTest : public ::testing::Test
{
protected:
    // Also called by hand within a test to put the payments back. It leaves the first-payment
    // fields as they were, so findFirstPayment has to run again afterwards.
    void SetUp() override
    {
        schedule.billitemk = QStringLiteral("HQ.fee");
        schedule.payments = {
            {QDate(2005, 4, 1), money("100"), QStringLiteral("2nd Instalment"), "HQ.fee"},
            {QDate(2005, 5, 1), money("100"), QStringLiteral("3rd Instalment"), "HQ.fee"},
            {QDate(2005, 6, 1), money("100.50"), QStringLiteral("4th Instalment"), "HQ.fee"},
        };
    }

    QStringList payments() const
    {
        QStringList out;
        for (const PendingPayment& p : schedule.payments)
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(p.chargeon.toString(Qt::ISODate), p.amount.toString(), p.description,
                            p.recordAs);
        return out;
    }

    CoverageSchedule schedule;
};

TEST_F(CoveragePaymentsTest, TheFirstPaymentOfADayIsTheFirstDueOnOrAfterIt)
{
    // 1 April is past, so the 1 May payment at index 1 comes first. What remains is 100 + 100.50 =
    // 200.50, and the number base is 3 - 1 = 2, as that payment will itself be replaced.
    findFirstPayment(schedule, QDate(2005, 4, 15));
    EXPECT_EQ(schedule.firstpayindex, 1);
    EXPECT_EQ(schedule.firstinstalment, 3);
    EXPECT_EQ(schedule.firstpayamount, money("100"));
    EXPECT_EQ(schedule.remaining, money("200.50"));
    EXPECT_EQ(numberBase(schedule), 2) << "the first new instalment is the 3rd again";

    // A payment due on the day itself counts. This call also sets the instalment number to 4,
    // which the next search relies on.
    findFirstPayment(schedule, QDate(2005, 6, 1));
    EXPECT_EQ(schedule.firstpayamount, money("100.50")) << "the cents are kept";

    // With nothing due on or after the day, the index is -1 and the remainder zero. No payment
    // gets replaced, so the base is the kept number 4 itself, not one less.
    findFirstPayment(schedule, QDate(2005, 6, 2));
    EXPECT_EQ(schedule.firstpayindex, -1);
    EXPECT_EQ(schedule.remaining, Db::Currency());
    EXPECT_EQ(schedule.firstinstalment, 4) << "kept from before";
    EXPECT_EQ(numberBase(schedule), 4) << "appended ones follow the 4th";
}

TEST_F(CoveragePaymentsTest, APlanReplacesThePaymentsFromTheFirstOneOrFollowsThemAll)
{
    // The last entry has no recordAs, so it takes the schedule's billitemk, HQ.fee, when put in
    // place.
    const QList<PendingPayment> plan = {
        {QDate(2005, 5, 1), money("100"), QStringLiteral("3rd Instalment"), "HQ.plan"},
        {QDate(2005, 6, 1), money("100"), QStringLiteral("4th Instalment"), "HQ.plan"},
        {QDate(2005, 7, 1), money("0.50"), QStringLiteral("5th Instalment"), QString()},
    };
    findFirstPayment(schedule, QDate(2005, 4, 15));
    // The payments at index 1 and 2 give way to the three planned ones, leaving four. The total
    // stays 300.50.
    replacePayments(schedule, plan);
    EXPECT_EQ(payments(), (QStringList{"2005-04-01 100.00 2nd Instalment HQ.fee",
                                       "2005-05-01 100.00 3rd Instalment HQ.plan",
                                       "2005-06-01 100.00 4th Instalment HQ.plan",
                                       "2005-07-01 0.50 5th Instalment HQ.fee"}));

    SetUp();
    findFirstPayment(schedule, QDate(2005, 6, 2));
    // With index -1 the plan goes after all three payments. The new one lands last although its
    // date, 1 May, is before 1 June: the list isn't sorted by date.
    replacePayments(schedule, plan.mid(0, 1));
    EXPECT_EQ(payments().size(), 4);
    EXPECT_EQ(payments().last(), "2005-05-01 100.00 3rd Instalment HQ.plan");
}

TEST(CoverageMenuItemsTest, TheMenuOffersWhatTheDayAllows)
{
    // Holds the current default so it can be set back at the end. EXPECT checks don't stop the
    // test, so a failed one still reaches that line.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    CoverageSchedule schedule = mayOnly();
    // A period of one day, whose start and end fall on the same date.
    schedule.periods.append({QString(), QDate(2005, 7, 4), QDate(2005, 7, 4)});
    // "(off)" marks an item that is listed but disabled; an item that isn't offered is missing
    // from the string altogether.
    const auto keysOn = [&](const QDate& day) {
        QStringList keys;
        for (const CoverageMenuItem& item : CoverageMenuItems::forDay(schedule, day))
            keys << (item.caption == "-" ? QStringLiteral("-")
                                         : item.key + (item.enabled ? "" : "(off)"));
        return keys.join(' ');
    };
    EXPECT_EQ(keysOn(may(10)), "splitmovecover delaycoverpay movecover stretchcover - truncstart "
                               "truncend - delaypayments deletecover - print");
    // On the first day there is no earlier cover to leave behind, so both splitting items are
    // disabled, and cutting the start isn't offered.
    EXPECT_EQ(keysOn(may(1)), "splitmovecover(off) delaycoverpay(off) movecover stretchcover - "
                              "truncend - delaypayments deletecover - print");
    // On the last day cutting the end isn't offered, but splitting still is, as that single day
    // can be moved away.
    EXPECT_EQ(keysOn(may(31)), "splitmovecover delaycoverpay movecover stretchcover - truncstart "
                               "- delaypayments deletecover - print");
    // Both cuts are missing here, and their separator goes with them, so no two separators stand
    // side by side.
    EXPECT_EQ(keysOn(QDate(2005, 7, 4)), "splitmovecover(off) delaycoverpay(off) movecover "
                                         "stretchcover - delaypayments deletecover - print");
    // Outside the periods, newcover takes the place of the period items. Deleting stays enabled
    // while two periods are live, and is disabled once one is left, in line with deletePeriod
    // refusing the last.
    EXPECT_EQ(keysOn(QDate(2005, 6, 10)), "newcover - delaypayments deletecover - print");
    schedule.periods[1].deleted = true;
    EXPECT_EQ(keysOn(QDate(2005, 6, 10)), "newcover - delaypayments deletecover(off) - print");

    QStringList captions;
    for (const CoverageMenuItem& item : CoverageMenuItems::forDay(schedule, may(10)))
        captions << item.caption + "|" + item.iconKey;
    // A separator has the caption "-" and an empty icon key, hence "-|".
    EXPECT_EQ(captions, (QStringList{"Delay coverage from 10th May 05 to...|pim-delay",
                                     "Delay coverage and Alter Payments from 10th May 05 to..."
                                     "|pim-delayall",
                                     "Change coverage start date to...|pim-moveto",
                                     "Stretch this coverage to...|pim-stretchto", "-|",
                                     "Cut cover to start on the 10th May 05|pim-cutfront",
                                     "Cut cover to end on the 10th May 05|pim-cutend", "-|",
                                     "Alter Payments from 10th May 05 to...|pim-delaypay",
                                     "Delete this coverage|delete", "-|", "Print...|printer"}));
    EXPECT_EQ(CoverageMenuItems::forDay(schedule, QDate(2005, 6, 3)).first().caption,
              "New cover period from the 3rd Jun 05 to...");
    QLocale::setDefault(saved);
}
