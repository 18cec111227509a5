// The date calendar offscreen: picks by the user reported and dates set by code not, the day
// limits, marks and their colours, the day serial, and how the date is written.
#include "platform/calendar/ui/DateCalendar.h"

#include "platform/base/Clock.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

const QColor kPink(255, 200, 200);

// Each test starts on 13 April 2005, which is both the fixed clock's today and the date set, with
// the calendar shown at 260 by 240 so that cells can be clicked and their pixels read.
class DateCalendarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2005, 4, 13), QTime(10, 0)));
        calendar = std::make_unique<DateCalendar>();
        calendar->resize(260, 240);
        calendar->setDate(QDate(2005, 4, 13));
        calendar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(calendar.get()));
    }
    void TearDown() override
    {
        // The calendar goes first, so it never lives on under the real clock. The clock is cleared
        // because a fixed one would reach into later tests of the same program.
        calendar.reset();
        Clock::clearFixed();
    }

    // The cell is in the calendar's own coordinates, so the click goes to the calendar itself. A
    // day without a cell fails here, but the assertion leaves just this helper and the calling
    // test runs on.
    void click(const QDate& day)
    {
        const QRect cell = calendar->dayRect(day);
        ASSERT_FALSE(cell.isNull()) << day.toString(Qt::ISODate).toStdString();
        QTest::mouseClick(calendar.get(), Qt::LeftButton, {}, cell.center());
    }
    void clickButton(const char* name)
    {
        auto* button = calendar->findChild<QToolButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Paints the calendar afresh into an image, so a new mark or limit is seen without waiting for
    // a repaint. The day must have a cell in the view.
    QColor colourOf(const QDate& day) const
    {
        // Right of the day's number, inside its frame.
        const QRect cell = calendar->dayRect(day);
        return calendar->grab().toImage().pixelColor(cell.right() - 4, cell.bottom() - 4);
    }

    std::unique_ptr<DateCalendar> calendar;
};

} // namespace

TEST_F(DateCalendarTest, OnlyTheUsersPicksAreReported)
{
    QSignalSpy picked(calendar.get(), &DateCalendar::datePicked);
    calendar->setDate(QDate(2005, 4, 20));
    calendar->setYear(2006);
    calendar->setMonth(5);
    calendar->setDay(2);
    // Serial 38455 is 13 April 2005, so this last setter undoes the four before it and the date
    // checked below is its result.
    calendar->setDateSerial(38455);
    EXPECT_EQ(picked.count(), 0) << "dates set by code are no picks";
    EXPECT_EQ(calendar->date(), QDate(2005, 4, 13));

    click(QDate(2005, 4, 21));
    ASSERT_EQ(picked.count(), 1);
    // The signal carries day, month and year, in that order.
    EXPECT_EQ(picked.at(0), (QList<QVariant>{21, 4, 2005}));
    EXPECT_EQ(calendar->date(), QDate(2005, 4, 21));

    // A month step counts as a pick and keeps the day: 21 April becomes 21 May.
    clickButton("nextMonth");
    ASSERT_EQ(picked.count(), 2);
    EXPECT_EQ(picked.at(1), (QList<QVariant>{21, 5, 2005}));

    // Today comes from the fixed clock, so this goes back from 21 May to 13 April.
    clickButton("cmdToday");
    ASSERT_EQ(picked.count(), 3);
    EXPECT_EQ(calendar->date(), QDate(2005, 4, 13));
}

TEST_F(DateCalendarTest, YearMonthDayAndTheDaySerialReadAndWrite)
{
    EXPECT_EQ(calendar->dateSerial(), 38455);
    // Serial 2 is 1 January 1900, so day 0 of the count is 30 December 1899.
    calendar->setDateSerial(2);
    EXPECT_EQ(calendar->date(), QDate(1900, 1, 1));

    calendar->setDate(QDate(2005, 3, 31));
    calendar->setMonth(4);
    EXPECT_EQ(calendar->date(), QDate(2005, 4, 30)) << "a day past the month's end is its last";
    // Months 13 and 0 are not wrapped into the year after or before.
    calendar->setMonth(13);
    calendar->setMonth(0);
    calendar->setDay(0);
    EXPECT_EQ(calendar->date(), QDate(2005, 4, 30)) << "no such month or day changes nothing";
    calendar->setDay(31);
    EXPECT_EQ(calendar->date(), QDate(2005, 4, 30));
    // The year comes first: 2004 is a leap year, so February cuts 30 April to the 29th, and going
    // to 2005 then cuts that to the 28th.
    calendar->setYear(2004);
    calendar->setMonth(2);
    calendar->setDay(29);
    EXPECT_EQ((QList<int>{calendar->year(), calendar->month(), calendar->day()}),
              (QList<int>{2004, 2, 29}));
    calendar->setYear(2005);
    EXPECT_EQ(calendar->date(), QDate(2005, 2, 28));
}

TEST_F(DateCalendarTest, LimitsKeepPicksOnTheirSideOfTheDaySet)
{
    QSignalSpy picked(calendar.get(), &DateCalendar::datePicked);
    // The limit hangs on the day set by code, here the 10th, so both 11 April and the step to 10
    // May lie past it.
    calendar->setDay(10);
    calendar->setLimit(DayLimit::NoLaterDays);
    click(QDate(2005, 4, 11));
    clickButton("nextMonth");
    EXPECT_EQ(calendar->date(), QDate(2005, 4, 10)) << "no later day, no later month";
    EXPECT_EQ(picked.count(), 0);
    EXPECT_FALSE(calendar->findChild<QToolButton*>(QStringLiteral("cmdToday"))->isEnabled())
        << "today lies after the limit";
    // Going down to the 3rd and up again to the 8th tells a limit fixed at the 10th from one that
    // follows the picks, which would refuse the 8th.
    click(QDate(2005, 4, 3));
    EXPECT_EQ(calendar->date(), QDate(2005, 4, 3));
    click(QDate(2005, 4, 8));
    EXPECT_EQ(calendar->date(), QDate(2005, 4, 8)) << "the limit stays at the day the code set";
    EXPECT_EQ(picked.count(), 2);

    // Code may pass the limit that binds the user: the 24th is taken while days after the 10th are
    // still barred.
    calendar->setDay(24);
    calendar->setLimit(DayLimit::NoEarlierDays);
    click(QDate(2005, 4, 23));
    clickButton("previousMonth");
    EXPECT_EQ(calendar->date(), QDate(2005, 4, 24));
    click(QDate(2005, 4, 30));
    EXPECT_EQ(calendar->date(), QDate(2005, 4, 30));
    // A month back from 30 April is 30 March, before the limit, so the step is cut short at the
    // 24th. Refusing it outright would leave the 30th.
    clickButton("previousMonth");
    EXPECT_EQ(calendar->date(), QDate(2005, 4, 24)) << "a step back stops at the limit";

    calendar->setLimit(DayLimit::None);
    click(QDate(2005, 4, 1));
    EXPECT_EQ(calendar->date(), QDate(2005, 4, 1));
}

TEST_F(DateCalendarTest, MarksAndUnavailableDaysShowTheirColoursUntilCleared)
{
    calendar->setDay(10);
    // With the limit at the 10th and marks from the 10th to the 24th, the 12th is both barred and
    // marked, the 27th is barred alone and the 5th is neither.
    calendar->setLimit(DayLimit::NoLaterDays);
    for (int day = 10; day <= 24; ++day)
        EXPECT_TRUE(calendar->markDay(day, kPink));
    EXPECT_FALSE(calendar->markDay(31, kPink)) << "April has no 31st";
    EXPECT_EQ(colourOf(QDate(2005, 4, 12)), kPink) << "a mark outshines unavailability";
    EXPECT_EQ(colourOf(QDate(2005, 4, 27)), calendar->unavailableColour());
    EXPECT_EQ(colourOf(QDate(2005, 4, 5)), QColor(Qt::white));

    calendar->clearMarks();
    EXPECT_FALSE(calendar->markOf(QDate(2005, 4, 12)).isValid());
    EXPECT_EQ(colourOf(QDate(2005, 4, 12)), calendar->unavailableColour());
    calendar->setLimit(DayLimit::None);
    EXPECT_EQ(colourOf(QDate(2005, 4, 12)), QColor(Qt::white));
}

TEST_F(DateCalendarTest, TheDateIsWrittenInTheOrderAndSeparatorGiven)
{
    auto* text = calendar->findChild<QLabel*>(QStringLiteral("dateText"));
    auto* title = calendar->findChild<QLabel*>(QStringLiteral("monthTitle"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(title, nullptr);
    const struct
    {
        DateOrder order;
        QString separator;
        QString text;
        QString title;
    } cases[] = {
        {DateOrder::MonthDayYear, QStringLiteral("/"), QStringLiteral("04/13/2005"),
         QStringLiteral("Apr 2005")},
        {DateOrder::DayMonthYear, QStringLiteral("."), QStringLiteral("13.04.2005"),
         QStringLiteral("Apr 2005")},
        {DateOrder::YearMonthDay, QStringLiteral("-"), QStringLiteral("2005-04-13"),
         QStringLiteral("2005 Apr")},
    };
    // The date stays 13 April 2005 throughout, so the change of order must itself rewrite both
    // labels.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        calendar->setDateOrder(c.order, c.separator);
        EXPECT_EQ(text->text(), c.text);
        EXPECT_EQ(title->text(), c.title);
    }
    // The year-first order of the last case still holds here.
    calendar->setMonth(9);
    EXPECT_EQ(title->text(), QStringLiteral("2005 Sep"));
}

// Squeezed by its window to its smallest size, every day's number still shows whole in its cell.
TEST(DateCalendarSize, AtItsSmallestEachDaysNumberFitsItsCell)
{
    DateCalendar calendar;
    calendar.setDate(QDate(2026, 12, 16));
    calendar.resize(calendar.minimumSizeHint());
    calendar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
    const QFontMetrics metrics(calendar.font());
    for (int day = 1; day <= 31; ++day) {
        SCOPED_TRACE(day);
        // With 4 pixels kept free on either side, a number 14 pixels wide needs a cell of at least
        // 22.
        const QRect cell = calendar.dayRect(QDate(2026, 12, day));
        // The number is drawn 4 pixels inside the cell on either side.
        EXPECT_GE(cell.width() - 8, metrics.horizontalAdvance(QString::number(day)));
        EXPECT_LE(cell.right(), calendar.width());
    }
}
