// Payment options: the pay dates of a schedule by each pay-day rule, with and without a lock.
#include "billing/cBillOption.h"
#include "platform/base/Clock.h"
#include "tests/billing/BillingPrinters.h"
#include "tests/support/TalvoraTest.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Checks where a payment option places its pay dates. A small rule record is turned into a
// cBillOption, CalculatePaymentSchedule fills the schedule from a contract start and a reference
// date, and paymentDate reads it back by a number that starts at 1. The schedule has to be
// computed before it is read; until then, and for a number outside it, the answer is the zero
// date, 30 December 1899. The tests cover the pay-day rules with and without a lock, the choice of
// the base date, a zero reference date and the limits of the schedule.
constexpr qint32 kWeeks = cBillOption::kEveryWeeks;
constexpr qint32 kWeekday = cBillOption::kWeekdayOfMonth;
constexpr qint32 kDay = cBillOption::kDayOfMonth;

// The cases fill these fields by position, so their order must not change without changing the
// cases too.
struct Rule
{
    qint32 mode;
    qint32 weekday = 1;
    // A negative code: -1 is the first such weekday of the month, -3 the third and -5 the last. 0
    // is outside the rule and gives zero dates.
    qint32 week = -1;
    qint32 day = 1;
    qint32 interval = 1; // weeks in mode 0, months otherwise
    QDate lock{};        // none: not locked
};

cBillOption optionWith(const Rule& rule, qint32 count)
{
    cBillOption option;
    option.paymode = rule.mode;
    option.payweekday = rule.weekday;
    option.weekofmonth = rule.week;
    option.paydayofmonth = rule.day;
    // Both intervals get the same number, since the mode decides which of them counts.
    option.everyweeks = rule.interval;
    option.everymonths = rule.interval;
    option.locked = rule.lock.isValid();
    // Without a lock the option keeps the dateLock it was made with, so the unlocked cases also
    // show that this date is ignored while locked is false.
    if (option.locked)
        option.dateLock = rule.lock;
    option.installments = count;
    return option;
}

std::vector<QDate> scheduleOf(const cBillOption& option)
{
    std::vector<QDate> dates;
    for (int i = 1; i <= option.installments; ++i)
        dates.push_back(option.paymentDate(i));
    return dates;
}

} // namespace

class cBillOptionDatesTest : public TalvoraTest
{
};

// A lock fixes which weeks or months belong to the cycle, not the first pay date. The cycle runs
// both ways from the lock, and the schedule begins at its first date that the base allows. For day
// 31 of every 2nd month, locked to 10 January with base 1 February, the cycle is January, March,
// May; 31 January is past, so 31 March comes first.
TEST_F(cBillOptionDatesTest, PlacesEachPayDateByTheRule)
{
    struct Case
    {
        const char* name;
        Rule rule;
        QDate base;
        std::vector<QDate> expected;
    };
    // A weekday rule may pay on the base itself, as the Wednesday cases show. The day-of-month
    // rule may not: day 1 with base 1 March gives 1 April.
    const QDate wed13Mar(2024, 3, 13);
    // A lock need not fall on a pay day. Every 3rd Monday locked to Wednesday 28 February counts
    // from the Monday of that week, 26 February, and 21 days later gives 18 March. Day 31 is
    // fitted to each month anew, so 29 February is followed by 31 March, not 29 March.
    const Case cases[] = {
        {"1st of every month",
         {kDay, 1, -1, 1, 1},
         wed13Mar,
         {{2024, 4, 1}, {2024, 5, 1}, {2024, 6, 1}}},
        {"1st of every month never on the base", {kDay, 1, -1, 1, 1}, {2024, 3, 1}, {{2024, 4, 1}}},
        {"31st of every month at the month ends",
         {kDay, 1, -1, 31, 1},
         {2024, 1, 15},
         {{2024, 1, 31}, {2024, 2, 29}, {2024, 3, 31}, {2024, 4, 30}, {2024, 5, 31}}},
        {"31st of every 2nd month keeps the interval after February",
         {kDay, 1, -1, 31, 2},
         {2024, 1, 15},
         {{2024, 1, 31}, {2024, 3, 31}, {2024, 5, 31}}},
        {"31st of every 2nd month locked to January",
         {kDay, 1, -1, 31, 2, {2024, 1, 10}},
         {2024, 2, 1},
         {{2024, 3, 31}, {2024, 5, 31}, {2024, 7, 31}}},
        {"15th of every 3rd month locked to a later month",
         {kDay, 1, -1, 15, 3, {2024, 2, 15}},
         {2024, 1, 1},
         {{2024, 2, 15}, {2024, 5, 15}, {2024, 8, 15}}},
        {"31st of every 3rd month locked, through a 30-day month",
         {kDay, 1, -1, 31, 3, {2024, 4, 2}},
         {2024, 1, 1},
         {{2024, 1, 31}, {2024, 4, 30}, {2024, 7, 31}}},
        {"every 2nd Monday",
         {kWeeks, 1, -1, 1, 2},
         wed13Mar,
         {{2024, 3, 18}, {2024, 4, 1}, {2024, 4, 15}}},
        {"every 2nd Wednesday from a Wednesday",
         {kWeeks, 3, -1, 1, 2},
         wed13Mar,
         {{2024, 3, 13}, {2024, 3, 27}, {2024, 4, 10}}},
        {"every 2nd Monday locked to 25 March",
         {kWeeks, 1, -1, 1, 2, {2024, 3, 25}},
         wed13Mar,
         {{2024, 3, 25}, {2024, 4, 8}, {2024, 4, 22}}},
        {"every 3rd Monday locked to a later Monday",
         {kWeeks, 1, -1, 1, 3, {2024, 3, 25}},
         wed13Mar,
         {{2024, 3, 25}, {2024, 4, 15}, {2024, 5, 6}}},
        {"every 3rd Monday locked to an earlier week",
         {kWeeks, 1, -1, 1, 3, {2024, 2, 28}},
         wed13Mar,
         {{2024, 3, 18}, {2024, 4, 8}, {2024, 4, 29}}},
        {"1st Monday of every month",
         {kWeekday, 1, -1, 1, 1},
         wed13Mar,
         {{2024, 4, 1}, {2024, 5, 6}, {2024, 6, 3}}},
        {"3rd Wednesday of every month",
         {kWeekday, 3, -3, 1, 1},
         {2024, 8, 1},
         {{2024, 8, 21}, {2024, 9, 18}, {2024, 10, 16}}},
        {"last Wednesday from that very day",
         {kWeekday, 3, -5, 1, 1},
         {2024, 8, 28},
         {{2024, 8, 28}, {2024, 9, 25}}},
        {"1st Monday of every 2nd month locked, first month too early",
         {kWeekday, 1, -1, 1, 2, {2024, 1, 20}},
         wed13Mar,
         {{2024, 5, 6}, {2024, 7, 1}, {2024, 9, 2}}},
        {"1st Monday of every 2nd month locked, base outside the cycle",
         {kWeekday, 1, -1, 1, 2, {2024, 1, 20}},
         {2024, 2, 13},
         {{2024, 3, 4}, {2024, 5, 6}, {2024, 7, 1}}},
        {"1st Monday of every 3rd month locked to a later month",
         {kWeekday, 1, -1, 1, 3, {2024, 5, 20}},
         wed13Mar,
         {{2024, 5, 6}, {2024, 8, 5}, {2024, 11, 4}}},
        {"a week interval of 0 counts as 1",
         {kWeeks, 1, -1, 1, 0, {2024, 3, 4}},
         wed13Mar,
         {{2024, 3, 18}, {2024, 3, 25}, {2024, 4, 1}}},
        {"a month interval of 0 counts as 1",
         {kDay, 1, -1, 1, 0, {2024, 2, 1}},
         wed13Mar,
         {{2024, 4, 1}, {2024, 5, 1}}},
        {"a negative month interval counts as 1",
         {kWeekday, 1, -1, 1, -2},
         wed13Mar,
         {{2024, 4, 1}, {2024, 5, 6}}},
        {"a week code outside the rule gives no dates",
         {kWeekday, 1, 0, 1, 1},
         wed13Mar,
         {{1899, 12, 30}, {1899, 12, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count follows the expected list, so the comparison covers the schedule from its
        // first date to its last.
        cBillOption option = optionWith(c.rule, qint32(c.expected.size()));
        // The call takes this date by reference and can replace it, so it gets a copy and not the
        // constant case.
        QDate reference = c.base;
        // With the default options the contract start plays no part; dates counted from 2020 would
        // miss the expected ones.
        option.CalculatePaymentSchedule(QDate(2020, 1, 1), reference);
        EXPECT_EQ(scheduleOf(option), c.expected);
    }
}

// The days of an offset include the first day, so 0 and 1 give the same base. From 13 March, 19
// days reach 31 March and 20 reach 1 April, which cannot pay on itself and so moves to 1 May. One
// month after 31 January is 29 February, hence 1 March.
TEST_F(cBillOptionDatesTest, TheFirstPeriodStartsFromTheChosenDateAndOffset)
{
    struct Case
    {
        const char* name;
        qint32 fromStart, years, months, days;
        QDate expected;
    };
    // Contract start 31 January 2024, signed 13 March 2024; pay on the 1st of every month.
    const Case cases[] = {
        {"from the signing day", 0, 0, 0, 0, {2024, 4, 1}},
        {"from the contract start", 1, 0, 0, 0, {2024, 2, 1}},
        {"a month on, into a short month", 1, 0, 1, 0, {2024, 3, 1}},
        {"an offset of one day is the day itself", 1, 0, 0, 1, {2024, 2, 1}},
        {"19 days on: the base is 31 March", 0, 0, 0, 19, {2024, 4, 1}},
        {"20 days on: the base is 1 April, never itself", 0, 0, 0, 20, {2024, 5, 1}},
        {"a year on", 1, 1, 0, 0, {2025, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cBillOption option = optionWith({kDay, 1, -1, 1, 1}, 1);
        option.fromcontractstart = c.fromStart;
        option.startyears = c.years;
        option.startmonths = c.months;
        option.startdays = c.days;
        QDate signing(2024, 3, 13);
        option.CalculatePaymentSchedule(QDate(2024, 1, 31), signing);
        EXPECT_EQ(option.paymentDate(1), c.expected);
        // Only a zero reference date is replaced; a real signing day comes back unchanged.
        EXPECT_EQ(signing, QDate(2024, 3, 13));
    }
}

TEST_F(cBillOptionDatesTest, AZeroReferenceDateBecomesTodayAndIsHandedBack)
{
    // A null QDate and day zero of the stored day numbers both count as no date.
    for (const QDate& zero : {QDate(1899, 12, 30), QDate()}) {
        cBillOption option = optionWith({kDay, 1, -1, 1, 1}, 2);
        QDate reference = zero;
        option.CalculatePaymentSchedule(QDate(2024, 1, 31), reference);
        EXPECT_EQ(reference, Clock::today());
        // These fixed dates need a test clock that stands in November 2024.
        EXPECT_EQ(option.paymentDate(1), QDate(2024, 12, 1));
        EXPECT_EQ(option.paymentDate(2), QDate(2025, 1, 1));
    }
}

TEST_F(cBillOptionDatesTest, PaymentDateOutsideTheScheduleIsTheZeroDate)
{
    const QDate zero(1899, 12, 30);
    cBillOption option = optionWith({kDay, 1, -1, 1, 1}, 3);
    EXPECT_EQ(option.paymentDate(1), zero); // nothing computed yet

    QDate reference(2024, 3, 13);
    option.CalculatePaymentSchedule(reference, reference);
    EXPECT_EQ(option.paymentDate(0), zero);
    // Number 3 is the last one here, after 1 April and 1 May.
    EXPECT_EQ(option.paymentDate(3), QDate(2024, 6, 1));
    EXPECT_EQ(option.paymentDate(4), zero);

    // Fewer than one instalment leaves no schedule behind, not the last one.
    option.installments = 0;
    option.CalculatePaymentSchedule(reference, reference);
    EXPECT_EQ(option.paymentDate(1), zero);
}
