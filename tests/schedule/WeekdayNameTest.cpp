/*
 * Holds two weekday-name functions to the same answers for days -1 to 7, including numbers outside
 * the week.
 */
#include "schedule/WeekdayName.h"

#include "recurrence/Scheduling.h"

#include <gtest/gtest.h>

TEST(WeekdayNameTest, NamesTheWeekdaysAsTheScheduleDoes)
{
    EXPECT_EQ(Attendance::weekdayName(0), "Sunday");
    EXPECT_EQ(Attendance::weekdayName(6), "Saturday");
    for (int day = -1; day <= 7; ++day)
        EXPECT_EQ(Attendance::weekdayName(day), Scheduling::weekdayName(day)) << day;
}
