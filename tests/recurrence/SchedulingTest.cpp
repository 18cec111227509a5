// Calendar words and week-of-month dates.
#include "recurrence/Scheduling.h"

#include "tests/support/TalvoraTest.h"

#include <gtest/gtest.h>

TEST(SchedulingTest, OrdinalTextTakesTheEnglishSuffix)
{
    const std::pair<int, const char*> cases[] = {
        {1, "1st"},     {2, "2nd"},   {3, "3rd"},   {4, "4th"},     {11, "11th"},   {12, "12th"},
        {13, "13th"},   {21, "21st"}, {22, "22nd"}, {23, "23rd"},   {103, "103rd"}, {111, "111th"},
        {112, "112th"}, {0, "0th"},   {-1, "-1th"}, {-22, "-22th"},
    };
    for (const auto& [n, expected] : cases)
        EXPECT_EQ(Scheduling::ordinalText(n), expected) << n;
}

TEST(SchedulingTest, NamesWeekdaysAndWeekCodesAndNothingElse)
{
    const char* weekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                              "Thursday", "Friday", "Saturday"};
    for (int day = 0; day < 7; ++day)
        EXPECT_EQ(Scheduling::weekdayName(day), weekdays[day]);
    EXPECT_EQ(Scheduling::weekdayName(-1), "");
    EXPECT_EQ(Scheduling::weekdayName(7), "");

    const char* weeks[] = {"1st", "2nd", "3rd", "4th", "Last"};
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
        QDate date;
        int code;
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
        {"unknown week code", 1, {2024, 8, 1}, 0, {}},
        {"code below the last", 1, {2024, 8, 1}, -6, {}},
        {"invalid date", 1, {}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Scheduling::nthWeekdayDate(c.weekday, c.date, c.code), c.expected);
    }
}
