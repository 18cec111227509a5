// The coverage calendar as a widget, offscreen: the current day kept within the range, mouse
// and keys, the colours it paints, tips, and printing a range of days to a PDF file.
#include "platform/calendar/ui/CoverageCalendar.h"

#include "platform/base/Clock.h"
#include "platform/base/Twips.h"

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// Holds a shown calendar over 19 February to 19 May 2005 with Sunday as the first day of the week.
// The clock is fixed on 13 April, a day inside the range, so that "today" is the same on every
// run.
class CoverageCalendarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2005, 4, 13), QTime(10, 0)));
        calendar.setFirstDayOfWeek(Qt::Sunday);
        calendar.resize(700, 600);
        calendar.setDisplayedRange(QDate(2005, 2, 19), QDate(2005, 5, 19));
        calendar.show();
    }
    // The fixed time is global, so it is lifted again for the tests that follow.
    void TearDown() override { Clock::clearFixed(); }

    // The middle of a day's cell, in the calendar's own coordinates.
    QPoint centreOf(const QDate& day) const
    {
        // The layout works in the viewport's coordinates. The calendar's frame shifts the
        // viewport, and mapTo() adds that shift.
        return calendar.viewport()->mapTo(&calendar, calendar.layout().dayRect(day).center());
    }
    QColor colourAt(const QImage& image, const QPoint& point) const
    {
        return image.pixelColor(calendar.viewport()->mapFrom(&calendar, point));
    }

    CoverageCalendar calendar;
};

int pdfPages(const QString& path)
{
    QFile file(path);
    // -1 matches none of the expected page counts, so a missing file fails the test.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = file.readAll();
    // A PDF also has a /Type /Pages object for its page tree. Asking for a character other than
    // "s" after "/Page" leaves it out of the count.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(pdf).count(page));
}

} // namespace

TEST_F(CoverageCalendarTest, TheCurrentDayStaysWithinTheRangeAndReportsEachChange)
{
    QSignalSpy changes(&calendar, &CoverageCalendar::currentDayChanged);
    calendar.setCurrentDay(QDate(2005, 3, 3));
    calendar.setCurrentDay(QDate(2005, 3, 3));
    calendar.setCurrentDay(QDate(2006, 1, 1));
    // Three calls give two signals: 3 March, nothing for its repetition, and 19 May, to which 1
    // January 2006 was brought back.
    ASSERT_EQ(changes.count(), 2) << "the same day again is no change";
    EXPECT_EQ(changes.at(0).at(0).toDate(), QDate(2005, 3, 3));
    EXPECT_EQ(calendar.currentDay(), QDate(2005, 5, 19));

    // Today is the fixed 13 April, and the calendar must also scroll to it: a day out of view has
    // no rectangle.
    calendar.goToToday();
    EXPECT_EQ(calendar.currentDay(), QDate(2005, 4, 13));
    EXPECT_TRUE(calendar.layout().dayRect(QDate(2005, 4, 13)).isValid());

    // The current day, 13 April, lies beyond the new end and moves back to 31 March.
    calendar.setDisplayedRange(QDate(2005, 2, 19), QDate(2005, 3, 31));
    EXPECT_EQ(calendar.currentDay(), QDate(2005, 3, 31)) << "a new range takes the day in";
}

TEST_F(CoverageCalendarTest, AClickMakesTheDayCurrentAndReportsTheButtonInTwips)
{
    calendar.bringIntoView(QDate(2005, 2, 19), CalendarLayout::Placement::AtTop);
    QSignalSpy downs(&calendar, &CoverageCalendar::mouseDown);
    const QPoint point = centreOf(QDate(2005, 2, 24));
    EXPECT_EQ(calendar.dayAt(point), QDate(2005, 2, 24));
    // dayAt() takes a point in the calendar's coordinates, but a mouse event sent to the viewport
    // needs the viewport's, so the point is mapped back.
    QTest::mouseClick(calendar.viewport(), Qt::RightButton, Qt::ShiftModifier,
                      calendar.viewport()->mapFrom(&calendar, point));
    EXPECT_EQ(calendar.currentDay(), QDate(2005, 2, 24));
    ASSERT_EQ(downs.count(), 1);
    // The signal carries the button, the modifiers and then the position, which is measured within
    // the viewport and given in twips, not pixels.
    EXPECT_EQ(downs.at(0).at(0).value<Qt::MouseButtons>(), Qt::RightButton);
    EXPECT_EQ(downs.at(0).at(1).value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(downs.at(0).at(2).toDouble(),
                     Twips::fromPixels(calendar.viewport()->mapFrom(&calendar, point).x()));

    // The first pixel of a day's cell is that day, not its neighbour.
    const QPoint corner = calendar.layout().dayRect(QDate(2005, 2, 25)).topLeft();
    // Without a frame the two coordinate systems would be the same, and a calendar that mixed them
    // up would still find the right day at the corner.
    ASSERT_GT(calendar.frameWidth(), 0);
    QTest::mouseClick(calendar.viewport(), Qt::LeftButton, {}, corner);
    EXPECT_EQ(calendar.currentDay(), QDate(2005, 2, 25));
    calendar.setCurrentDay(QDate(2005, 2, 24));
    // Forgets the clicks so far, so that the count at the end covers the next click alone.
    downs.clear();

    // A day outside the range is no day: the current day stays.
    const QPoint before = calendar.viewport()->mapTo(
        &calendar, calendar.layout().cellRect(0, 0).center()); // Sunday 13 February
    EXPECT_FALSE(calendar.dayAt(before).isValid());
    QTest::mouseClick(calendar.viewport(), Qt::LeftButton, {},
                      calendar.viewport()->mapFrom(&calendar, before));
    EXPECT_EQ(calendar.currentDay(), QDate(2005, 2, 24));
    // The press is still reported, although it hits no day and leaves the current one as it was.
    EXPECT_EQ(downs.count(), 1);
}

TEST_F(CoverageCalendarTest, KeysMoveTheCurrentDayAndKeepItInView)
{
    calendar.setCurrentDay(QDate(2005, 2, 24));
    calendar.bringIntoView(calendar.currentDay(), CalendarLayout::Placement::AtTop);
    // Each step starts from the day the one before it left. Left and right move by a day, up and
    // down by a week. The second Up would reach 17 February and stops at the range's start, 19
    // February. Page Down moves by an amount that is not fixed here, so its day is left invalid
    // and only checked to be later than that start.
    const struct
    {
        Qt::Key key;
        QDate day;
    } steps[] = {
        {Qt::Key_Right, QDate(2005, 2, 25)}, {Qt::Key_Down, QDate(2005, 3, 4)},
        {Qt::Key_Left, QDate(2005, 3, 3)},   {Qt::Key_Up, QDate(2005, 2, 24)},
        {Qt::Key_Up, QDate(2005, 2, 19)},    {Qt::Key_PageDown, QDate()},
    };
    for (const auto& step : steps) {
        QTest::keyClick(&calendar, step.key);
        if (step.day.isValid()) {
            EXPECT_EQ(calendar.currentDay(), step.day);
        }
        EXPECT_TRUE(calendar.layout().dayRect(calendar.currentDay()).isValid());
    }
    EXPECT_GT(calendar.currentDay(), QDate(2005, 2, 19));
}

TEST_F(CoverageCalendarTest, PaintsCoverAndAlertColoursWhereTheDaysAre)
{
    calendar.editDays().setCoverColour(QDate(2005, 3, 1), QDate(2005, 3, 31), QColor(0, 255, 0));
    calendar.editDays().setAlertColour(QDate(2005, 3, 4), QColor(255, 0, 0));
    calendar.editDays().setMark(QDate(2005, 3, 8), DayMark::Past);
    calendar.bringIntoView(QDate(2005, 3, 1), CalendarLayout::Placement::AtTop);
    const QImage image = calendar.viewport()->grab().toImage();

    const QRect covered = calendar.layout().dayRect(QDate(2005, 3, 2));
    // The colour is read near the bottom left corner of the cell, a few pixels in from its edges.
    // 28 February, in the same row but before the cover, must be white at the same place.
    EXPECT_EQ(image.pixelColor(covered.bottomLeft() + QPoint(6, -6)), QColor(0, 255, 0));
    const QRect plain = calendar.layout().dayRect(QDate(2005, 2, 28));
    EXPECT_EQ(image.pixelColor(plain.bottomLeft() + QPoint(6, -6)), QColor(Qt::white));
    const QRect alert = calendar.layout().dayRect(QDate(2005, 3, 4));
    // 4 March has both a cover and an alert colour, and here the alert must be the one seen.
    EXPECT_EQ(image.pixelColor(alert.bottomLeft() + QPoint(3, -3)), QColor(255, 0, 0));
    const QRect past = calendar.layout().dayRect(QDate(2005, 3, 8));
    const QColor shaded = image.pixelColor(past.bottomLeft() + QPoint(6, -6));
    // The shading must darken the green without hiding it: less than full green, yet still more
    // green than red.
    EXPECT_LT(shaded.green(), 255) << "a past day is shaded";
    EXPECT_GT(shaded.green(), shaded.red());
}

TEST_F(CoverageCalendarTest, ADaysTipShowsOverIt)
{
    calendar.editDays().setTip(QDate(2005, 2, 24), QStringLiteral("Down Payment"));
    calendar.bringIntoView(QDate(2005, 2, 19), CalendarLayout::Placement::AtTop);
    const QPoint inside = calendar.layout().dayRect(QDate(2005, 2, 24)).center();
    // The tooltip event is sent by hand, with the point in both viewport and screen coordinates,
    // so the test does not have to wait for a resting mouse.
    QHelpEvent help(QEvent::ToolTip, inside, calendar.viewport()->mapToGlobal(inside));
    QApplication::sendEvent(calendar.viewport(), &help);
    EXPECT_EQ(QToolTip::text(), "Down Payment");
    // The tip's text is shared by the whole application, so it is taken down before other tests
    // run.
    QToolTip::hideText();
}

TEST_F(CoverageCalendarTest, PrintsTheRangeInPagesOfWholeWeeks)
{
    QTemporaryDir folder;
    struct Case
    {
        QDate first;
        QDate last;
        int pages;
    };
    // A page holds six whole weeks: 14 weeks are split into 6, 6 and 2. The second range runs from
    // a Sunday to a Saturday, 42 days, and must not spill onto a second page. A single day still
    // takes a page.
    const Case cases[] = {
        {QDate(2005, 2, 19), QDate(2005, 5, 19), 3}, // 14 weeks
        {QDate(2005, 3, 6), QDate(2005, 4, 16), 1},  // exactly 6 weeks
        {QDate(2005, 3, 3), QDate(2005, 3, 3), 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.toString(Qt::ISODate).toStdString());
        // The counter gives each case a file of its own, so a page count cannot come from an
        // earlier case.
        const QString path = folder.filePath(QStringLiteral("calendar%1.pdf").arg(++n));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        calendar.setPrintRange(c.first, c.last);
        calendar.setPrintTitle(QStringLiteral("Adult program (Yearly)"));
        calendar.setPrintSubtitle(QStringLiteral("Feb 19 2005 - May 19 2005"));
        // The file is read while the printer still exists, so print() must have finished the
        // document by the time it returns.
        ASSERT_TRUE(calendar.print(printer));
        EXPECT_EQ(pdfPages(path), c.pages);
    }
}
