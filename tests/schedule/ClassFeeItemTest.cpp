// What each frequency of fee puts on the bill for a lesson on Friday 15 November 2024 (the
// tests run in the US English locale: short dates as 11/15/2024).
#include "schedule/ClassFeeItem.h"

#include "tests/support/TalvoraTest.h"

#include <gtest/gtest.h>

// Runs one 10.00 fee for a 90 minute class through the frequency codes and checks the text, the
// period, the price and the keys of the bill item.
TEST(ClassFeeItemTest, EachFrequencyGivesItsDescriptionPeriodAndPrice)
{
    struct Case
    {
        const char* name;
        // Empty for the lesson fee set on the class time itself, which has no frequency code.
        std::optional<int> frequency;
        QDate lesson;
        const char* description;
        // The end is the first day after the period: November runs from 1 November to 1 December.
        // Both stay null for fees without a period.
        QDate start, end;
        // True where the item must name its class time, as a fee charged for each lesson does.
        bool perLesson;
        const char* price;
    };
    const QDate friday(2024, 11, 15);
    // Weeks begin on Sunday, so Friday the 15th falls in the week of the 10th, while Sunday the
    // 17th starts its own. 31 March and 30 June are the last days of their quarter and half year,
    // where an error of one would show. Per 30 minutes, 90 minutes cost 10.00 × 90 / 30 = 30.00;
    // per 60 minutes, 15.00. An unknown code gives the same bare item as a fee charged once.
    const Case cases[] = {
        {"lesson fee of the class time", std::nullopt, friday, "11/15/2024", {}, {}, true, "10.00"},
        {"monthly", 1, friday, "Fee (Nov 2024)", {2024, 11, 1}, {2024, 12, 1}, false, "10.00"},
        {"by the day", 6, friday, "Fee (11/15/2024)", friday, {2024, 11, 16}, false, "10.00"},
        {"weekly",
         7,
         friday,
         "Fee (Week starting 11/10/2024)",
         {2024, 11, 10},
         {2024, 11, 17},
         false,
         "10.00"},
        {"weekly from a Sunday",
         7,
         {2024, 11, 17},
         "Fee (Week starting 11/17/2024)",
         {2024, 11, 17},
         {2024, 11, 24},
         false,
         "10.00"},
        {"quarterly", 9, friday, "Fee (2024 Q4)", {2024, 10, 1}, {2025, 1, 1}, false, "10.00"},
        {"first quarter",
         9,
         {2024, 3, 31},
         "Fee (2024 Q1)",
         {2024, 1, 1},
         {2024, 4, 1},
         false,
         "10.00"},
        {"second half year",
         10,
         friday,
         "Fee (2024 H2)",
         {2024, 7, 1},
         {2025, 1, 1},
         false,
         "10.00"},
        {"June is the first half",
         10,
         {2024, 6, 30},
         "Fee (2024 H1)",
         {2024, 1, 1},
         {2024, 7, 1},
         false,
         "10.00"},
        {"yearly", 11, friday, "Fee (2024)", {2024, 1, 1}, {2025, 1, 1}, false, "10.00"},
        {"per 30 minutes", 3, friday, "11/15/2024", {}, {}, true, "30.00"},
        {"per 60 minutes", 4, friday, "11/15/2024", {}, {}, true, "15.00"},
        {"each attendance", 5, friday, "11/15/2024", {}, {}, true, "10.00"},
        {"once only", 2, friday, "", {}, {}, false, "10.00"},
        {"unknown code", 8, friday, "", {}, {}, false, "10.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last field is the length of the class in minutes, which affects the price for codes
        // 3 and 4 alone.
        const Attendance::FeeRow row{Db::Currency::fromRaw(10 * Db::Currency::kScale),
                                     c.frequency,
                                     "HQ.item",
                                     "HQ.link",
                                     "Fee",
                                     90};
        const Attendance::ClassFeeItem item = Attendance::classFeeItem(row, "HQ.ct", c.lesson);
        EXPECT_EQ(item.description, c.description);
        EXPECT_EQ(item.start, c.start);
        EXPECT_EQ(item.end, c.end);
        EXPECT_EQ(item.price.toString(2), c.price);
        EXPECT_EQ(item.classTime, c.perLesson ? QVariant("HQ.ct") : QVariant());
        // A lesson fee of the class time names its fee in the link; the others carry both.
        EXPECT_EQ(item.itemType, !c.frequency ? "HQ.link" : "HQ.item");
        EXPECT_EQ(item.link, !c.frequency ? QVariant() : QVariant("HQ.link"));
    }
}

// The price is multiplied by the minutes and divided by 30 for code 3 or by 60 for code 4. Two of
// the cases fall exactly halfway on purpose: 1.5 must become 2 and 0.5 must become 0, which
// neither cutting off nor always rounding halves up would give.
TEST(ClassFeeItemTest, APricePerMinutesIsExactToTheFourthDecimalHalfToEven)
{
    const struct
    {
        qint64 priceRaw; // ten-thousandths
        int frequency;
        int minutes;
        qint64 expectedRaw;
    } cases[] = {
        {100000, 3, 50, 166667}, // 16.66666… rounds up
        {3, 3, 15, 2},           // 0.00015: half, to the even 0.0002
        {1, 3, 15, 0},           // 0.00005: half, to the even 0.0000
        {-3, 4, 30, -2},         // a credit rounds the same way
        {125000, 4, 45, 93750},  // 9.375 exactly
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.priceRaw);
        const Attendance::FeeRow row{
            Db::Currency::fromRaw(c.priceRaw), c.frequency, "HQ.item", "HQ.link", "Fee", c.minutes};
        // Raw values are compared because two decimals, as in the test above, would hide a
        // difference in the fourth.
        EXPECT_EQ(Attendance::classFeeItem(row, "HQ.ct", {2024, 11, 15}).price.raw(),
                  c.expectedRaw);
    }
}
