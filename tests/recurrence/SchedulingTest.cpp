// Calendar words and week-of-month dates.
#include "recurrence/Scheduling.h"

#include "tests/support/TalvoraTest.h"

#include <gtest/gtest.h>

// Checks the text and date helpers of Scheduling against tables of cases, from ordinal and weekday
// names up to the full repeat rule. The week codes -1 to -5 run through most of it: they have
// names, they pick a weekday's date in a month, they test whether a date lies in that part of the
// month, and occursOn accepts them as a monthly repeat. Codes -1 to -4 stand for fixed blocks of
// seven days, while -5 is the last seven days of the month and so moves with its length. Unknown
// codes and invalid dates give an empty name, an invalid date or false.
TEST(SchedulingTest, OrdinalTextTakesTheEnglishSuffix)
{
    // The last digit picks the suffix, as in 21st and 101st, except that numbers ending in 11, 12
    // or 13 take th, as 111 does. Zero and negative numbers take th throughout, so -22 gives -22th
    // and not -22nd.
    const std::pair<int, const char*> cases[] = {
        {1, "1st"},     {2, "2nd"},   {3, "3rd"},   {4, "4th"},     {11, "11th"},   {12, "12th"},
        {13, "13th"},   {21, "21st"}, {22, "22nd"}, {23, "23rd"},   {103, "103rd"}, {111, "111th"},
        {112, "112th"}, {0, "0th"},   {-1, "-1th"}, {-22, "-22th"}, {101, "101st"}, {-11, "-11th"},
    };
    for (const auto& [n, expected] : cases)
        EXPECT_EQ(Scheduling::ordinalText(n), expected) << n;
}

TEST(SchedulingTest, NamesWeekdaysAndWeekCodesAndNothingElse)
{
    const char* weekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                              "Thursday", "Friday", "Saturday"};
    // Days run from 0 for Sunday to 6 for Saturday. QDate::dayOfWeek gives 7 for Sunday, which has
    // no name here, so such a value must be converted first.
    for (int day = 0; day < 7; ++day)
        EXPECT_EQ(Scheduling::weekdayName(day), weekdays[day]);
    EXPECT_EQ(Scheduling::weekdayName(-1), "");
    EXPECT_EQ(Scheduling::weekdayName(7), "");

    const char* weeks[] = {"1st", "2nd", "3rd", "4th", "Last"};
    // The index -code - 1 maps -1 to entry 0 and -5 to entry 4.
    for (int code = -1; code >= -5; --code)
        EXPECT_EQ(Scheduling::weekOfMonthName(code), weeks[-code - 1]);
    EXPECT_EQ(Scheduling::weekOfMonthName(0), "");
    EXPECT_EQ(Scheduling::weekOfMonthName(-6), "");
    EXPECT_EQ(Scheduling::weekOfMonthName(1), "");
}

TEST(SchedulingTest, NthWeekdayDateFindsTheWeekdayInsideTheBlock)
{
    struct Case
    {
        const char* name;
        int weekday;
        // Only its month and year matter: 20 July 2024 with code -1 gives 7 July, which lies
        // before it.
        QDate date;
        int code;
        // The one matching weekday inside the block of the code. For the third Wednesday of August
        // 2024 the block is the 15th to the 21st; the 15th is a Thursday, so the answer is the
        // 21st. In February 2026, with 28 days, codes -4 and -5 both cover the 22nd to the 28th
        // and give Tuesday the 24th.
        QDate expected;
    };
    // September 2024 begins on a Sunday, so its Sundays fall on the block edges; in
    // July 2024 the first Sunday is the 7th; August 2024 begins on a Thursday.
    const Case cases[] = {
        {"first Sunday on the 7th", 0, {2024, 7, 20}, -1, {2024, 7, 7}},
        {"second Sunday on the 14th", 0, {2024, 7, 1}, -2, {2024, 7, 14}},
        {"third Sunday on the 21st", 0, {2024, 7, 1}, -3, {2024, 7, 21}},
        {"fourth Sunday on the 28th", 0, {2024, 7, 1}, -4, {2024, 7, 28}},
        {"last Sunday of a 31-day month", 0, {2024, 7, 1}, -5, {2024, 7, 28}},
        {"first Sunday on the 1st", 0, {2024, 9, 30}, -1, {2024, 9, 1}},
        {"last Monday on the last day", 1, {2024, 9, 1}, -5, {2024, 9, 30}},
        {"third Wednesday is never the 14th", 3, {2024, 8, 1}, -3, {2024, 8, 21}},
        {"fourth Wednesday", 3, {2024, 8, 1}, -4, {2024, 8, 28}},
        {"last Wednesday equals the fourth", 3, {2024, 8, 1}, -5, {2024, 8, 28}},
        {"last Thursday of a leap February", 4, {2024, 2, 10}, -5, {2024, 2, 29}},
        {"last equals fourth in a 28-day February", 2, {2026, 2, 1}, -5, {2026, 2, 24}},
        {"fourth in a 28-day February", 2, {2026, 2, 1}, -4, {2026, 2, 24}},
        {"first Saturday", 6, {2024, 8, 15}, -1, {2024, 8, 3}},
        {"first Friday", 5, {2024, 3, 31}, -1, {2024, 3, 1}},
        {"1st Tuesday of February 2024", 2, {2024, 2, 1}, -1, {2024, 2, 6}},
        {"2nd Tuesday of February 2024", 2, {2024, 2, 1}, -2, {2024, 2, 13}},
        {"3rd Tuesday of February 2024", 2, {2024, 2, 1}, -3, {2024, 2, 20}},
        {"4th Tuesday of February 2024", 2, {2024, 2, 1}, -4, {2024, 2, 27}},
        {"last Tuesday of February 2024", 2, {2024, 2, 1}, -5, {2024, 2, 27}},
        {"1st Monday of September 2024", 1, {2024, 9, 1}, -1, {2024, 9, 2}},
        {"2nd Monday of September 2024", 1, {2024, 9, 1}, -2, {2024, 9, 9}},
        {"3rd Monday of September 2024", 1, {2024, 9, 1}, -3, {2024, 9, 16}},
        {"4th Monday of September 2024", 1, {2024, 9, 1}, -4, {2024, 9, 23}},
        {"unknown week code", 1, {2024, 8, 1}, 0, {}},
        {"code below the last", 1, {2024, 8, 1}, -6, {}},
        {"invalid date", 1, {}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An unset expected date is an invalid QDate, which equals the invalid date returned for
        // an unknown code or month.
        EXPECT_EQ(Scheduling::nthWeekdayDate(c.weekday, c.date, c.code), c.expected);
    }
}

TEST(SchedulingTest, InWeekOfMonthCoversEachBlockToItsEdges)
{
    struct Case
    {
        QDate date;
        int code;
        bool expected;
    };
    // The blocks are 1 to 7, 8 to 14, 15 to 21 and 22 to 28, each tested on both edges and one day
    // outside. Code -5 begins on 25 January 2024, 23 February 2024 and 22 February 2023. It can
    // overlap -4: 25 to 28 January belong to both, while 29 to 31 January belong to -5 alone.
    const Case cases[] = {
        {{2024, 1, 1}, -1, true},
        {{2024, 1, 7}, -1, true},
        {{2024, 1, 8}, -1, false},
        {{2024, 1, 7}, -2, false},
        {{2024, 1, 8}, -2, true},
        {{2024, 1, 14}, -2, true},
        {{2024, 1, 15}, -2, false},
        {{2024, 1, 14}, -3, false},
        {{2024, 1, 15}, -3, true},
        {{2024, 1, 21}, -3, true},
        {{2024, 1, 22}, -3, false},
        {{2024, 1, 21}, -4, false},
        {{2024, 1, 22}, -4, true},
        {{2024, 1, 28}, -4, true},
        {{2024, 1, 29}, -4, false},
        // The last seven days of 31-, 29- and 28-day months.
        {{2024, 1, 25}, -5, true},
        {{2024, 1, 24}, -5, false},
        {{2024, 1, 31}, -5, true},
        {{2024, 2, 23}, -5, true},
        {{2024, 2, 22}, -5, false},
        {{2024, 2, 29}, -5, true},
        {{2023, 2, 22}, -5, true},
        {{2023, 2, 21}, -5, false},
        {{2023, 2, 28}, -5, true},
        {{2024, 1, 1}, 0, false},
        {{2024, 1, 31}, -6, false},
        {{2024, 1, 1}, 1, false},
        {QDate(), -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scheduling::inWeekOfMonth(c.date, c.code), c.expected)
            << c.date.toString(Qt::ISODate).toStdString() << " code " << c.code;
}

TEST(SchedulingTest, OccursOnFollowsTheRepeatRule)
{
    // Stands for a null field in the table below.
    const std::optional<int> none;
    struct Case
    {
        const char* name;
        QDate date;
        std::optional<int> weekday;
        QDate started;
        QDate lastDate; // invalid: runs on
        // 0 repeats by weeks; 1 and 2 both repeat by months.
        std::optional<int> recurType;
        // Its meaning depends on the type and the sign. With type 0 it is the number of weeks
        // between lessons, and anything below 1 acts as every week. With a monthly type, -1 to -5
        // is a week code that applies in every month, a positive number is the count of months
        // between lessons, and 0 acts as every month.
        std::optional<int> recurFreq;
        bool expected;
    };
    // A Wednesday start shows that weeks are whole spans of seven days from the start, not
    // calendar weeks. Every second week, 8 January is 5 days on, week 0, and has a lesson; 15
    // January is 12 days on, week 1, and has none; 22 January is 19 days on, week 2, and has one
    // again.
    const QDate wed3Jan(2024, 1, 3);
    // For repeats by date, the day of the month must equal that of the start and the months
    // between must divide by the count. From 15 November 2023 to 15 January 2024 is 2 months, so a
    // count of 2 matches across the year end. A start on the 31st skips shorter months instead of
    // moving to their last day.
    const Case cases[] = {
        // Weekly on Mondays every second week, started on a Wednesday: weeks count from it.
        {"5 days on", {2024, 1, 8}, 1, wed3Jan, {}, 0, 2, true},
        {"12 days on", {2024, 1, 15}, 1, wed3Jan, {}, 0, 2, false},
        {"19 days on", {2024, 1, 22}, 1, wed3Jan, {}, 0, 2, true},
        {"another weekday", {2024, 1, 10}, 1, wed3Jan, {}, 0, 2, false},
        {"a Monday before the start", {2024, 1, 1}, 1, wed3Jan, {}, 0, 2, false},
        {"started on a Sunday, 1 day on", {2024, 1, 8}, 1, {2024, 1, 7}, {}, 0, 2, true},
        {"started on a Sunday, 8 days on", {2024, 1, 15}, 1, {2024, 1, 7}, {}, 0, 2, false},
        {"started on a Saturday, 2 days on", {2024, 1, 8}, 1, {2024, 1, 6}, {}, 0, 2, true},
        {"started on a Saturday, 9 days on", {2024, 1, 15}, 1, {2024, 1, 6}, {}, 0, 2, false},
        {"week count 0", {2024, 1, 15}, 1, wed3Jan, {}, 0, 0, true},
        {"week count 1", {2024, 1, 15}, 1, wed3Jan, {}, 0, 1, true},
        {"week count -3", {2024, 1, 15}, 1, wed3Jan, {}, 0, -3, true},
        {"every third week", {2024, 1, 29}, 1, {2024, 1, 8}, {}, 0, 3, true},
        {"not the second of three", {2024, 1, 22}, 1, {2024, 1, 8}, {}, 0, 3, false},
        // Both ends belong to the class time.
        {"the start date", {2024, 1, 8}, 1, {2024, 1, 8}, {2024, 1, 22}, 0, 1, true},
        {"the last date", {2024, 1, 22}, 1, {2024, 1, 8}, {2024, 1, 22}, 0, 1, true},
        {"the day after the last", {2024, 1, 29}, 1, {2024, 1, 8}, {2024, 1, 28}, 0, 1, false},
        // A week of the month, every month.
        {"1st Tuesday", {2024, 1, 2}, 2, {2024, 1, 1}, {}, 1, -1, true},
        {"2nd Tuesday is not the 1st", {2024, 1, 9}, 2, {2024, 1, 1}, {}, 1, -1, false},
        {"1st Tuesday a month on", {2024, 2, 6}, 2, {2024, 1, 1}, {}, 1, -1, true},
        {"recurtype 2 is monthly", {2024, 1, 2}, 2, {2024, 1, 1}, {}, 2, -1, true},
        {"recurtype 2, not weekly", {2024, 1, 9}, 2, {2024, 1, 1}, {}, 2, -1, false},
        {"4th Sunday of a 28-day month", {2026, 2, 22}, 0, {2026, 1, 1}, {}, 1, -4, true},
        {"last Sunday of a 28-day month", {2026, 2, 22}, 0, {2026, 1, 1}, {}, 1, -5, true},
        {"3rd Sunday is not the last", {2026, 2, 15}, 0, {2026, 1, 1}, {}, 1, -5, false},
        {"25 Mar 2024 is the 4th Monday", {2024, 3, 25}, 1, {2024, 1, 1}, {}, 1, -4, true},
        {"25 Mar 2024 is the last Monday", {2024, 3, 25}, 1, {2024, 1, 1}, {}, 1, -5, true},
        {"29 Mar 2024 is not the 4th Friday", {2024, 3, 29}, 5, {2024, 1, 1}, {}, 1, -4, false},
        {"29 Mar 2024 is the last Friday", {2024, 3, 29}, 5, {2024, 1, 1}, {}, 1, -5, true},
        {"21 Mar 2024 is not the last Thursday", {2024, 3, 21}, 4, {2024, 1, 1}, {}, 1, -5, false},
        {"week code of the wrong weekday", {2024, 1, 3}, 2, {2024, 1, 1}, {}, 1, -1, false},
        {"no week code -6", {2024, 1, 30}, 2, {2024, 1, 1}, {}, 1, -6, false},
        // By date, counting calendar months from the start; the weekday is not consulted.
        {"31 Jan every month", {2024, 1, 31}, 3, {2024, 1, 31}, {}, 1, 1, true},
        {"no 31 Feb", {2024, 2, 29}, 3, {2024, 1, 31}, {}, 1, 1, false},
        {"31 Mar every month", {2024, 3, 31}, 3, {2024, 1, 31}, {}, 1, 1, true},
        {"no 31 Apr", {2024, 4, 30}, 3, {2024, 1, 31}, {}, 1, 1, false},
        {"every 2 months, 1 on", {2024, 2, 15}, 1, {2024, 1, 15}, {}, 1, 2, false},
        {"every 2 months, 2 on", {2024, 3, 15}, 1, {2024, 1, 15}, {}, 1, 2, true},
        {"every 3 months, 3 on", {2024, 4, 15}, 1, {2024, 1, 15}, {}, 1, 3, true},
        {"every 3 months, 2 on", {2024, 3, 15}, 1, {2024, 1, 15}, {}, 1, 3, false},
        {"across the year end", {2024, 1, 15}, 1, {2023, 11, 15}, {}, 1, 2, true},
        {"another day of the month", {2024, 3, 16}, 1, {2024, 1, 15}, {}, 1, 2, false},
        {"weekday ignored", {2024, 3, 15}, 6, {2024, 1, 15}, {}, 1, 2, true},
        {"month count 0 is every month", {2024, 2, 15}, 1, {2024, 1, 15}, {}, 1, 0, true},
        {"month count 0, not another day", {2024, 2, 16}, 1, {2024, 1, 15}, {}, 1, 0, false},
        // Null fields give no lesson.
        {"no weekday", {2024, 1, 8}, none, wed3Jan, {}, 0, 1, false},
        {"no start", {2024, 1, 8}, 1, QDate(), {}, 0, 1, false},
        {"no repeat type", {2024, 1, 8}, 1, wed3Jan, {}, none, 1, false},
        {"no repeat count", {2024, 1, 8}, 1, wed3Jan, {}, 0, none, false},
        {"no date", QDate(), 1, wed3Jan, {}, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag for a last date is derived from the date itself, so a case with an empty last
        // date runs on without end.
        EXPECT_EQ(Scheduling::occursOn(c.date, c.weekday, c.started, c.lastDate.isValid(),
                                       c.lastDate, c.recurType, c.recurFreq),
                  c.expected);
    }
    // The flag decides whether the last date counts, whatever date comes with it.
    EXPECT_TRUE(Scheduling::occursOn({2024, 1, 29}, 1, {2024, 1, 8}, false, {2024, 1, 22}, 0, 1));
    // With the flag set and no last date there is no lesson, whereas the call above passes 22
    // January with the flag off and 29 January still counts.
    EXPECT_FALSE(Scheduling::occursOn({2024, 1, 29}, 1, {2024, 1, 8}, true, QDate(), 0, 1));
}
