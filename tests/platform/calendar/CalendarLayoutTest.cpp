// Where the coverage calendar puts its days: weeks from the first day of the week, the days of
// the displayed range only, the day under a point, and the window of weeks that scrolls.
#include "platform/calendar/CalendarLayout.h"

#include "platform/calendar/CalendarDays.h"

#include <gtest/gtest.h>

namespace {

// 19 February (a Saturday) to 19 May 2005 (a Thursday).
CalendarLayout spring2005(Qt::DayOfWeek firstDay)
{
    CalendarLayout layout;
    layout.setFirstDayOfWeek(firstDay);
    // Both ends belong to the range, which makes 90 days: 10 in February, 31 in March, 30 in April
    // and 19 in May.
    layout.setRange(QDate(2005, 2, 19), QDate(2005, 5, 19));
    return layout;
}

// Seven columns of 100 pixels; a header of 20 and four weeks of 100 pixels each.
void showFourWeeks(CalendarLayout& layout)
{
    // Seven columns of 100 fill the width of 700, and 20 + 4 * 100 fills the height of 420, so the
    // points in the tests can be worked out by hand.
    layout.setArea(QRect(0, 0, 700, 420), 20, 4);
}

} // namespace

TEST(CalendarLayout, WeeksBeginOnTheFirstDayOfTheWeekAndHoldOnlyTheRange)
{
    struct Case
    {
        Qt::DayOfWeek firstDay;
        int weeks;
        QDate firstCell; // the first row's first column, a day or invalid
        int firstColumn; // column of 19 February
    };
    // With Sunday first, 19 February falls in the last column and has the first row to itself; the
    // other 89 days need 13 more rows, 14 in all. With Monday first two days are in that row and
    // 88 follow, again 14. With Saturday first the range starts in column 0, and 90 days fit in 13
    // rows.
    const Case cases[] = {
        {Qt::Sunday, 14, QDate(), 6},
        {Qt::Monday, 14, QDate(), 5},
        {Qt::Saturday, 13, QDate(2005, 2, 19), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.firstDay));
        const CalendarLayout layout = spring2005(c.firstDay);
        EXPECT_EQ(layout.weekCount(), c.weeks);
        EXPECT_EQ(layout.dayAt(0, 0), c.firstCell);
        EXPECT_EQ(layout.columnOf(QDate(2005, 2, 19)), c.firstColumn);
        EXPECT_EQ(layout.dayAt(0, c.firstColumn), QDate(2005, 2, 19));
        EXPECT_EQ(layout.weekOf(QDate(2005, 5, 19)), c.weeks - 1);
        // 20 May lies in the last row's week and is still refused: weekOf() goes by the range and
        // not by the row, and gives -1 on either side of it.
        EXPECT_EQ(layout.weekOf(QDate(2005, 5, 20)), -1);
        EXPECT_EQ(layout.weekOf(QDate(2005, 2, 18)), -1);
        EXPECT_FALSE(layout.dayAt(c.weeks - 1, 6).isValid()); // past 19 May
    }
    // Weekday numbers count from 1 and depend on the first day of the week, unlike the columns,
    // which count from 0.
    EXPECT_EQ(CalendarLayout::weekdayNumber(QDate(2005, 2, 25), Qt::Sunday), 6); // a Friday
    EXPECT_EQ(CalendarLayout::weekdayNumber(QDate(2005, 2, 25), Qt::Monday), 5);
    EXPECT_EQ(CalendarLayout::weekdayNumber(QDate(2005, 2, 27), Qt::Sunday), 1);
}

TEST(CalendarLayout, TheDayUnderAPoint)
{
    CalendarLayout layout = spring2005(Qt::Sunday);
    showFourWeeks(layout);
    struct Case
    {
        const char* where;
        int firstVisibleWeek;
        QPoint point;
        QDate day;
    };
    // A row's pixels run from 20 to 119 and the next row starts at 120. Scrolled by two weeks, y =
    // 130 is the second visible row, so week 3, which starts on Sunday 6 March. Scrolled to week
    // 10, y = 400 is the fourth row, week 13, and x = 450 is its Thursday, 19 May.
    const Case cases[] = {
        {"the header", 0, {650, 10}, QDate()},
        {"a day before the range", 0, {150, 60}, QDate()},
        {"the first day", 0, {650, 60}, QDate(2005, 2, 19)},
        {"the first row's last pixel", 0, {699, 119}, QDate(2005, 2, 19)},
        {"the second row", 0, {0, 120}, QDate(2005, 2, 20)},
        {"scrolled by two weeks", 2, {50, 130}, QDate(2005, 3, 6)},
        {"outside the area", 0, {700, 60}, QDate()},
        {"the last day", 10, {450, 400}, QDate(2005, 5, 19)},
        {"after the last day", 10, {550, 400}, QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        layout.setFirstVisibleWeek(c.firstVisibleWeek);
        EXPECT_EQ(layout.dayAt(c.point), c.day);
        // The way back must agree: the rectangle of the day found has to contain the point. Cases
        // without a day have no rectangle to check.
        if (c.day.isValid()) {
            EXPECT_TRUE(layout.dayRect(c.day).contains(c.point));
        }
    }
}

TEST(CalendarLayout, TheWindowOfWeeksScrollsWithinTheRange)
{
    CalendarLayout layout = spring2005(Qt::Sunday);
    showFourWeeks(layout);
    // 14 weeks less the 4 visible ones leaves 10 as the last week that can stand at the top.
    EXPECT_EQ(layout.lastScrollWeek(), 10);
    EXPECT_EQ(layout.firstVisibleDay(), QDate(2005, 2, 19));
    EXPECT_EQ(layout.lastVisibleDay(), QDate(2005, 3, 12));

    layout.bringIntoView(QDate(2005, 3, 1), CalendarLayout::Placement::IfNeeded);
    EXPECT_EQ(layout.firstVisibleWeek(), 0) << "already in view";
    // 16 March is in week 4, just below the visible weeks 0 to 3. Scrolling by the least amount
    // gives weeks 1 to 4, where AtTop puts week 4 itself first.
    layout.bringIntoView(QDate(2005, 3, 16), CalendarLayout::Placement::IfNeeded);
    EXPECT_EQ(layout.firstVisibleWeek(), 1) << "the week comes in at the bottom";
    EXPECT_EQ(layout.firstVisibleDay(), QDate(2005, 2, 20));
    layout.bringIntoView(QDate(2005, 3, 16), CalendarLayout::Placement::AtTop);
    EXPECT_EQ(layout.firstVisibleWeek(), 4);
    // 19 May is in week 13, but the top stops at week 10, so that four weeks stay filled.
    layout.bringIntoView(QDate(2005, 5, 19), CalendarLayout::Placement::AtTop);
    EXPECT_EQ(layout.firstVisibleWeek(), 10) << "never past the last full window";
    EXPECT_EQ(layout.lastVisibleDay(), QDate(2005, 5, 19));
    EXPECT_TRUE(layout.dayRect(QDate(2005, 2, 19)).isNull()) << "scrolled out of view";
    layout.bringIntoView(QDate(2004, 1, 1), CalendarLayout::Placement::IfNeeded);
    EXPECT_EQ(layout.firstVisibleWeek(), 0) << "a day before the range brings in its start";

    // Room for 40 weeks is asked for and the range has 14, so all are visible and nothing is left
    // to scroll.
    layout.setArea(QRect(0, 0, 700, 2000), 20, 40);
    EXPECT_EQ(layout.visibleWeeks(), 14) << "never more weeks than the range has";
    EXPECT_EQ(layout.lastScrollWeek(), 0);
    EXPECT_EQ(CalendarLayout::weeksFitting(400, 100), 4);
    // A height too small for a single week still gives one, so the calendar is not left without
    // rows.
    EXPECT_EQ(CalendarLayout::weeksFitting(50, 100), 1);
}

TEST(CalendarLayout, ARangeEndingBeforeItStartsIsItsFirstDay)
{
    CalendarLayout layout;
    // The end is moved up to the start, which leaves a range of one day, and clamped() has no
    // other day to give.
    layout.setRange(QDate(2005, 3, 10), QDate(2005, 3, 1));
    EXPECT_EQ(layout.lastDay(), QDate(2005, 3, 10));
    EXPECT_EQ(layout.weekCount(), 1);
    EXPECT_EQ(layout.clamped(QDate(2005, 1, 1)), QDate(2005, 3, 10));
}

TEST(CalendarDays, LooksStayUntilClearedAndCoverSpansBothEnds)
{
    CalendarDays days;
    // The cover takes in both 1 and 31 March, and 1 April is the first day without it.
    days.setCoverColour(QDate(2005, 3, 1), QDate(2005, 3, 31), Qt::green);
    days.setMark(QDate(2005, 3, 15), DayMark::PaymentDue);
    days.setCaption(QDate(2005, 3, 15), QStringLiteral("$50.00 instalment"));
    days.setTip(QDate(2005, 3, 15), QStringLiteral("2nd Instalment"));
    days.setAlertColour(QDate(2005, 4, 2), Qt::red);
    EXPECT_EQ(days.coverColour(QDate(2005, 3, 1)), QColor(Qt::green));
    EXPECT_EQ(days.coverColour(QDate(2005, 3, 31)), QColor(Qt::green));
    EXPECT_FALSE(days.coverColour(QDate(2005, 4, 1)).isValid());
    EXPECT_EQ(days.mark(QDate(2005, 3, 15)), DayMark::PaymentDue);
    // The mark, caption and tip set on 15 March afterwards must not replace the cover colour it
    // already has.
    EXPECT_EQ(days.coverColour(QDate(2005, 3, 15)), QColor(Qt::green)) << "looks add up";
    EXPECT_EQ(days.caption(QDate(2005, 3, 15)), "$50.00 instalment");
    EXPECT_EQ(days.tip(QDate(2005, 3, 15)), "2nd Instalment");
    EXPECT_EQ(days.alertColour(QDate(2005, 4, 2)), QColor(Qt::red));
    days.clear();
    EXPECT_EQ(days.mark(QDate(2005, 3, 15)), DayMark::None);
    EXPECT_FALSE(days.coverColour(QDate(2005, 3, 1)).isValid());
    EXPECT_TRUE(days.caption(QDate(2005, 3, 15)).isEmpty());
}
