// The week timetable offscreen: items placed on the shown week, the range the user drags,
// hit tests, the view's first minute, the current item, and printing the week to a PDF file.
#include "platform/timetable/ui/WeekTimetable.h"

#include "platform/base/Clock.h"
#include "platform/base/Twips.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Columns run from Sunday as 1 to Saturday as 7, so in the tests below kMonday is column 2, 13
// April is column 4 and 15 April, a Friday, is column 6.
const QDate kSunday(2005, 4, 10);
const QDate kMonday(2005, 4, 11);

class WeekTimetableTest : public ::testing::Test
{
protected:
    // The clock is fixed to the Wednesday of the shown week, so no result hangs on the day the
    // tests run. The widget gets its size before it is shown, and the wait makes sure it is on
    // screen before geometry is read or mouse events are sent. A fatal failure here keeps the test
    // body from running.
    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2005, 4, 13), QTime(10, 0)));
        timetable.resize(800, 500);
        timetable.setFirstShownDate(kMonday);
        timetable.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&timetable));
    }
    // The fixed time is static state that outlives the fixture, so it has to be cleared for the
    // tests that follow.
    void TearDown() override { Clock::clearFixed(); }

    // A point of the widget at a minute of a column, in the middle of the column.
    QPoint at(int column, int minute) const
    {
        // The layout works in viewport coordinates, while hitTest takes points of the widget,
        // hence the mapping. Mouse events go to the viewport, so callers that send them map the
        // point back. Tests that use these points set the first visible minute beforehand.
        const TimetableLayout& layout = timetable.layout();
        const QRect body = layout.columnBodyRect(column);
        return timetable.viewport()->mapTo(&timetable,
                                           QPoint(body.center().x(), layout.yOfMinute(minute)));
    }
    // Both points are in widget coordinates. A single move straight to the end is enough, and the
    // release comes at that same point.
    void drag(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(timetable.viewport(), Qt::LeftButton, {},
                          timetable.viewport()->mapFrom(&timetable, from));
        QTest::mouseMove(timetable.viewport(), timetable.viewport()->mapFrom(&timetable, to));
        QTest::mouseRelease(timetable.viewport(), Qt::LeftButton, {},
                            timetable.viewport()->mapFrom(&timetable, to));
    }

    // A new fixture object is made for each test, so each one starts with no items and with
    // numbering from 1.
    WeekTimetable timetable;
};

// Counts page objects in the raw bytes of the file. The character class after Page skips the Pages
// node of the page tree, which would otherwise add one. Latin-1 turns each byte into one
// character, so binary streams do no harm. An unreadable file gives -1, which no expected count
// can equal.
int pdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(file.readAll()).count(page));
}

} // namespace

TEST_F(WeekTimetableTest, AnyDayOfAWeekShowsThatWeekFromItsSunday)
{
    // A day inside the week and then both of its ends: the Sunday must not fall back to the week
    // before, nor the Saturday run on to the next.
    for (const QDate& day : {QDate(2005, 4, 11), QDate(2005, 4, 10), QDate(2005, 4, 16)}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        timetable.setFirstShownDate(day);
        EXPECT_EQ(timetable.firstShownDate(), kSunday);
        EXPECT_EQ(timetable.columnDate(1), kSunday);
        EXPECT_EQ(timetable.columnDate(7), QDate(2005, 4, 16));
    }
    // The columns just outside 1 to 7 have no date and answer with an invalid one.
    EXPECT_FALSE(timetable.columnDate(0).isValid());
    EXPECT_FALSE(timetable.columnDate(8).isValid());

    // It is the week that counts, not the day passed in. 13 April lies in the week already shown,
    // so the item stays; 17 April is the next Sunday, so the items are dropped.
    timetable.addItem(600, 660, kMonday, QStringLiteral("Kids"));
    timetable.setFirstShownDate(QDate(2005, 4, 13));
    EXPECT_EQ(timetable.itemCount(), 1) << "the same week keeps its items";
    timetable.setFirstShownDate(QDate(2005, 4, 17));
    EXPECT_EQ(timetable.firstShownDate(), QDate(2005, 4, 17));
    EXPECT_EQ(timetable.itemCount(), 0) << "another week starts empty";
}

TEST_F(WeekTimetableTest, ItemsAreNumberedInOrderAndLieOnTheirDaysColumn)
{
    for (int day = 0; day < 7; ++day) {
        SCOPED_TRACE(day);
        const QDate date = kSunday.addDays(day);
        // Adding on day offset 0 gives item 1 in column 1, and offset 6 gives item 7 in column 7.
        // Number and column agree here only because one item is added for each day in order.
        const int number = timetable.addItem(600, 660, date, QStringLiteral("Class"));
        EXPECT_EQ(number, day + 1);
        EXPECT_EQ(timetable.itemColumn(number), day + 1);
        EXPECT_EQ(timetable.columnDate(timetable.itemColumn(number)), timetable.item(number).date);
    }
    // Zero means that no item was added. The days just before and just after the week are both
    // refused, and the count stays at 7.
    EXPECT_EQ(timetable.addItem(600, 660, kSunday.addDays(7), QStringLiteral("Next week")), 0);
    EXPECT_EQ(timetable.addItem(600, 660, kSunday.addDays(-1), QStringLiteral("Last week")), 0);
    EXPECT_EQ(timetable.itemCount(), 7);

    // Column and date are two ways to say the same thing, so setting column 4 moves the date to
    // Sunday plus 3 days, 13 April. A refused change returns false and leaves the item where it
    // was.
    EXPECT_TRUE(timetable.setItemColumn(1, 4));
    EXPECT_EQ(timetable.item(1).date, QDate(2005, 4, 13));
    EXPECT_FALSE(timetable.setItemDate(1, QDate(2005, 4, 20)));
    EXPECT_EQ(timetable.item(1).date, QDate(2005, 4, 13)) << "a date off the week is refused";
    EXPECT_FALSE(timetable.setItemColumn(1, 8));

    // Numbering starts again at 1 after a clear, so a number kept from before would then mean
    // another item.
    timetable.clearItems();
    EXPECT_EQ(timetable.itemCount(), 0);
    EXPECT_EQ(timetable.addItem(600, 660, kMonday, QStringLiteral("Again")), 1);
}

TEST_F(WeekTimetableTest, ItemSettingsReadBackAndMinutesStayInTheDay)
{
    // The end at 1500 lies past midnight and is cut to 1440, the last minute an item can end on.
    const int number = timetable.addItem(1400, 1500, kMonday, QStringLiteral("Late\r\nRoom 1"));
    EXPECT_EQ(timetable.item(number).endMinute, 1440);
    timetable.setItemSecondText(number, QStringLiteral("Northside"));
    timetable.setItemFirstColour(number, QColor(255, 0, 0));
    timetable.setItemSecondColour(number, QColor(0, 0, 255));
    timetable.setItemData(number, 42);
    timetable.setItemMark(number, ItemMark::OnHoliday);
    timetable.setItemWholeDay(number, true);
    timetable.setItemDisplay(number, ItemDisplay::SecondText | ItemDisplay::EventLook);
    // Pictures are numbered from 1, like items, and an item refers to its picture by that number.
    const int picture = timetable.addPicture(QPixmap(16, 16));
    EXPECT_EQ(picture, 1);
    timetable.setItemPicture(number, picture);
    // The start moves first, while the end is still 1440. The end is then asked to be 500, before
    // the start, and is raised to 600, which leaves an item of no length.
    timetable.setItemStartMinute(number, 600);
    timetable.setItemEndMinute(number, 500);

    const TimetableItem& item = timetable.item(number);
    EXPECT_EQ(item.text, QStringLiteral("Late\r\nRoom 1"));
    EXPECT_EQ(item.secondText, QStringLiteral("Northside"));
    EXPECT_EQ(item.firstColour, QColor(255, 0, 0));
    EXPECT_EQ(item.secondColour, QColor(0, 0, 255));
    EXPECT_EQ(item.data, 42);
    EXPECT_EQ(item.mark, ItemMark::OnHoliday);
    EXPECT_TRUE(item.wholeDay);
    EXPECT_EQ(item.display, ItemDisplay::SecondText | ItemDisplay::EventLook);
    EXPECT_EQ(item.picture, 1);
    EXPECT_EQ(item.startMinute, 600);
    EXPECT_EQ(item.endMinute, 600) << "the end never before the start";

    // A setter given an unknown number does nothing, and reading that number yields an empty item
    // instead of failing.
    timetable.setItemText(5, QStringLiteral("no such item"));
    EXPECT_TRUE(timetable.item(5).text.isEmpty());
}

TEST_F(WeekTimetableTest, ADraggedRangeReadsBackItsColumnsAndMinutes)
{
    timetable.setFirstVisibleMinute(540);
    // The range snaps outward to half hours. Minute 605 lies in the slot from 600 to 630 and
    // minute 665 in the one from 660 to 690, so the range runs from 600 to 690.
    drag(at(2, 605), at(2, 665));
    EXPECT_EQ(timetable.selectedRange(), (TimeRange{2, 2, 600, 690}));

    // The drag starts on Tuesday and ends on Monday, so the ends are swapped by day first: Monday
    // from 660, the start of its slot, to Tuesday at 630, the end of its slot. Across columns the
    // end minute may therefore be smaller than the start minute.
    drag(at(3, 605), at(2, 665));
    EXPECT_EQ(timetable.selectedRange(), (TimeRange{2, 3, 660, 630}))
        << "a range dragged backwards runs forward in time";

    drag(at(2, 605), at(3, 665));
    const TimeRange across = timetable.selectedRange();
    EXPECT_EQ(across.lastColumn - across.firstColumn, 1);
    EXPECT_EQ(across.startMinute, 600);
    EXPECT_EQ(across.endMinute, 690);

    timetable.addItem(600, 660, kMonday, QStringLiteral("Kids"));
    // The click falls inside the new item, and so also on minutes that the dragged range covered
    // on its first day.
    QTest::mouseClick(timetable.viewport(), Qt::LeftButton, {},
                      timetable.viewport()->mapFrom(&timetable, at(2, 630)));
    EXPECT_TRUE(timetable.selectedRange().isEmpty()) << "picking an item drops the range";
    EXPECT_EQ(timetable.currentItem(), 1);
}

TEST_F(WeekTimetableTest, HitTestFindsItemsByTheirEdgesAndNothingBetweenOrOnTheAxis)
{
    timetable.setFirstVisibleMinute(540);
    const int first = timetable.addItem(600, 660, kMonday, QStringLiteral("First"));
    const int second = timetable.addItem(690, 750, kMonday, QStringLiteral("Second"));
    // Only the x of this point is used, so it does not matter whether minute 0 is in view.
    const int x = at(2, 0).x();
    const int top = at(2, 600).y();
    // The row of minute 660 is the first one past the item, so the item's last row is one pixel
    // higher. With the top edge this pins the hit area to the exact pixel.
    const int bottom = at(2, 660).y() - 1;
    struct Case
    {
        const char* where;
        QPoint point;
        int item;
    };
    // The point on the time axis is level with the first item, and the one on another day is too,
    // so only their x can make them miss.
    const Case cases[] = {
        {"top edge", QPoint(x, top), first},
        {"just above", QPoint(x, top - 1), 0},
        {"bottom edge", QPoint(x, bottom), first},
        {"just below", QPoint(x, bottom + 1), 0},
        {"between the two", at(2, 675), 0},
        {"second", at(2, 700), second},
        {"on the time axis", QPoint(timetable.timeAxisWidth() / 2, top + 2), 0},
        {"another day", at(3, 630), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(timetable.hitTest(c.point), c.item);
    }
}

TEST_F(WeekTimetableTest, FirstVisibleMinuteTakesMinutesOfTheDayOnly)
{
    // Minutes from 0 to 1439 are taken. Others, 1440 included, return false and leave the view
    // where it was, here at 570.
    EXPECT_FALSE(timetable.setFirstVisibleMinute(65000));
    EXPECT_FALSE(timetable.setFirstVisibleMinute(-1));
    EXPECT_TRUE(timetable.setFirstVisibleMinute(570));
    EXPECT_EQ(timetable.firstVisibleMinute(), 570);
    EXPECT_FALSE(timetable.setFirstVisibleMinute(1440));
    EXPECT_EQ(timetable.firstVisibleMinute(), 570);
    // The call succeeds, but the view cannot scroll past the end of the day, so the first minute
    // becomes 1440 less the visible minutes. With 600 minutes in view that would be 840.
    EXPECT_TRUE(timetable.setFirstVisibleMinute(1430));
    EXPECT_LT(timetable.firstVisibleMinute(), 1430) << "the view stops at midnight";
    EXPECT_EQ(timetable.firstVisibleMinute() + timetable.layout().visibleMinutes(), 1440);
}

TEST_F(WeekTimetableTest, TheCurrentItemIsSetByCodeAndByAClick)
{
    timetable.setFirstVisibleMinute(540);
    timetable.addItem(600, 660, kMonday, QStringLiteral("Kids"));
    timetable.addItem(600, 660, QDate(2005, 4, 13), QStringLiteral("Adults"));
    timetable.setCurrentItem(2);
    EXPECT_EQ(timetable.currentItem(), 2);
    // An unknown number clears the current item; it does not leave item 2 selected.
    timetable.setCurrentItem(9);
    EXPECT_EQ(timetable.currentItem(), 0);

    // A spy records only what is emitted after it is made, so it has to come before the click.
    QSignalSpy pressed(&timetable, &WeekTimetable::mousePressed);
    QTest::mouseClick(timetable.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      timetable.viewport()->mapFrom(&timetable, at(2, 630)));
    EXPECT_EQ(timetable.currentItem(), 1);
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).value<Qt::MouseButtons>(), Qt::LeftButton);
    EXPECT_EQ(pressed.at(0).at(1).value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
    // The third argument is the x in twips, measured from the widget's edge and not the
    // viewport's. The tolerance only allows for rounding in the conversion.
    EXPECT_NEAR(pressed.at(0).at(2).toDouble(), Twips::fromPixels(at(2, 630).x()), 0.01);

    // The items lie in columns 2 and 4, so column 5 is empty at this minute.
    QTest::mouseClick(timetable.viewport(), Qt::LeftButton, {},
                      timetable.viewport()->mapFrom(&timetable, at(5, 630)));
    EXPECT_EQ(timetable.currentItem(), 0) << "an empty slot picks no item";

    // The current item has to go with the items, or it would hold the number of one that is gone.
    timetable.setCurrentItem(2);
    timetable.clearItems();
    EXPECT_EQ(timetable.currentItem(), 0);
}

TEST_F(WeekTimetableTest, DoubleClickAndDraggingAnItemOutAreReported)
{
    timetable.setFirstVisibleMinute(540);
    timetable.addItem(600, 660, kMonday, QStringLiteral("Kids"));
    QSignalSpy doubled(&timetable, &WeekTimetable::doubleClicked);
    QSignalSpy draggedOut(&timetable, &WeekTimetable::itemDraggedOut);
    // Kept in viewport coordinates, since the events below are all sent to the viewport.
    const QPoint item = timetable.viewport()->mapFrom(&timetable, at(2, 620));
    QTest::mouseDClick(timetable.viewport(), Qt::LeftButton, {}, item);
    EXPECT_EQ(doubled.count(), 1);
    EXPECT_EQ(timetable.currentItem(), 1);

    QTest::mousePress(timetable.viewport(), Qt::LeftButton, {}, item);
    // One pixel is too short to start a drag. The move to 60 pixels starts it, and the further
    // move to 90 must not report it again, which is why exactly one signal is expected.
    QTest::mouseMove(timetable.viewport(), item + QPoint(1, 0));
    EXPECT_EQ(draggedOut.count(), 0) << "a shake of the hand is no drag";
    QTest::mouseMove(timetable.viewport(), item + QPoint(60, 0));
    QTest::mouseMove(timetable.viewport(), item + QPoint(90, 0));
    QTest::mouseRelease(timetable.viewport(), Qt::LeftButton, {}, item + QPoint(90, 0));
    ASSERT_EQ(draggedOut.count(), 1);
    // The signal carries the item's number. What happens to the item is left to the receiver, so
    // its date and start are unchanged.
    EXPECT_EQ(draggedOut.at(0).at(0).toInt(), 1);
    EXPECT_EQ(timetable.item(1).date, kMonday) << "items are never moved by the mouse";
    EXPECT_EQ(timetable.item(1).startMinute, 600);
}

TEST_F(WeekTimetableTest, ThePrintRangeStaysInTheDayAndTheWeekPrintsOnOnePage)
{
    // Each end is brought into the day on its own: -30 becomes 0 and 1500 becomes 1440.
    timetable.setPrintRange(-30, 1500);
    EXPECT_EQ(timetable.printStartMinute(), 0);
    EXPECT_EQ(timetable.printEndMinute(), 1440);
    timetable.setPrintRange(390, 1350);
    EXPECT_EQ(timetable.printStartMinute(), 390);
    EXPECT_EQ(timetable.printEndMinute(), 1350);

    timetable.addItem(420, 1320, kMonday, QStringLiteral("Open mat"));
    // The item has no length, so it is the whole-day flag set next that makes it last the day.
    const int holiday = timetable.addItem(0, 0, QDate(2005, 4, 15), QStringLiteral("Good Friday"));
    timetable.setItemWholeDay(holiday, true);
    timetable.setPrintTitle(QStringLiteral("Northside Dojang"));
    // The folder and the PDF in it are removed when this object leaves scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("week.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    ASSERT_TRUE(timetable.print(printer));
    EXPECT_EQ(pdfPages(path), 1);
    // The document's title is written in UTF-16, high byte first.
    QByteArray title("\xfe\xff");
    // Each letter becomes a zero byte and then its own code, so N is 00 4E. This holds because the
    // title is plain ASCII.
    for (const char c : QByteArray("Northside Dojang"))
        title.append('\0').append(c);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(title)) << "the title names the document";
}

TEST_F(WeekTimetableTest, OverlappingItemsShareTheirColumnAndWholeDayItemsSitInTheBand)
{
    timetable.setFirstVisibleMinute(540);
    // The two lessons overlap from 630 to 690, so both are there at minute 660, where the hits
    // below are tested.
    const int early = timetable.addItem(600, 690, kMonday, QStringLiteral("Kids"));
    const int late = timetable.addItem(630, 720, kMonday, QStringLiteral("Adults"));
    const int holiday = timetable.addItem(0, 0, kMonday, QStringLiteral("Holiday"));
    timetable.setItemWholeDay(holiday, true);

    const QRect column = timetable.layout().columnBodyRect(2);
    const int y = timetable.layout().yOfMinute(660);
    const auto widgetPoint = [&](int x, int atY) {
        return timetable.viewport()->mapTo(&timetable, QPoint(x, atY));
    };
    // A quarter and three quarters of the way across fall in the middle of each half. The lesson
    // that starts earlier takes the left half.
    EXPECT_EQ(timetable.hitTest(widgetPoint(column.left() + column.width() / 4, y)), early);
    EXPECT_EQ(timetable.hitTest(widgetPoint(column.right() - column.width() / 4, y)), late);

    const QRect band = timetable.layout().bandRect(2);
    ASSERT_FALSE(band.isEmpty());
    EXPECT_LT(band.bottom(), column.top()) << "the band lies above the day's minutes";
    EXPECT_EQ(timetable.hitTest(widgetPoint(band.center().x(), band.center().y())), holiday);
    // Minute 560 comes before both lessons, so only the whole-day item could answer here, and it
    // must not.
    EXPECT_EQ(
        timetable.hitTest(widgetPoint(column.center().x(), timetable.layout().yOfMinute(560))), 0)
        << "a whole-day item is not hit below the band";
}

TEST_F(WeekTimetableTest, AHalfHourLessonHasRoomForItsTimesAndItsName)
{
    timetable.setFirstVisibleMinute(540);
    const int lesson = timetable.addItem(600, 630, kMonday, QStringLiteral("Kids Karate"));
    // The height of a line depends on the font of the machine, so the room needed is worked out
    // from the widget's own font and not from a fixed number of pixels. One line is for the times
    // and one for the name.
    const QFontMetrics metrics(timetable.viewport()->font());
    // The text is drawn one pixel in from the item's top and bottom edges.
    EXPECT_GE(timetable.layout().itemRect(lesson).height() - 2, 2 * metrics.lineSpacing());
}

TEST_F(WeekTimetableTest, LessonsHolidaysAndEventsAreDrawnInTheirOwnLooks)
{
    timetable.setFirstVisibleMinute(540);
    const QColor classColour(40, 80, 160);
    const QColor roomColour(200, 0, 0);
    const QColor holidayColour(255, 150, 200);
    const int lesson = timetable.addItem(600, 720, kMonday, QStringLiteral("Adults"));
    timetable.setItemFirstColour(lesson, classColour);
    timetable.setItemSecondColour(lesson, roomColour);
    // This lesson has the same length and first colour as the plain one, so a difference in its
    // pixels comes from its mark or its day.
    const int marked = timetable.addItem(600, 720, QDate(2005, 4, 15), QStringLiteral("Adults"));
    timetable.setItemFirstColour(marked, classColour);
    timetable.setItemMark(marked, ItemMark::OnHoliday);
    const int holiday = timetable.addItem(0, 0, QDate(2005, 4, 15), QStringLiteral("Good Friday"));
    timetable.setItemWholeDay(holiday, true);
    timetable.setItemFirstColour(holiday, holidayColour);
    // The event also gets the lesson's colour, so only its display flag can keep that colour out
    // of the picture.
    const int event = timetable.addItem(600, 720, QDate(2005, 4, 16), QStringLiteral("Grading"));
    timetable.setItemFirstColour(event, classColour);
    timetable.setItemDisplay(event, ItemDisplay::EventLook);

    // The picture is taken once every item is set. It shows the viewport, so the layout's
    // rectangles can be used as pixel positions without mapping.
    const QImage image = timetable.viewport()->grab().toImage();
    const TimetableLayout& layout = timetable.layout();
    const auto colours = [&](int item) {
        // Every colour along the item's lower right quarter, where no text is drawn.
        const QRect rect = layout.itemRect(item);
        QSet<QRgb> seen;
        // Stops three pixels short of the right and bottom edges, so that a border does not count
        // as a colour of the item's fill.
        for (int x = rect.center().x(); x < rect.right() - 3; ++x)
            for (int y = rect.center().y(); y < rect.bottom() - 3; ++y)
                seen.insert(image.pixel(x, y));
        return seen;
    };
    const QRect lessonRect = layout.itemRect(lesson);
    // A plain lesson is filled with its first colour alone. The second colour is looked for one
    // pixel in from the left edge, outside the sampled quarter.
    EXPECT_EQ(colours(lesson), QSet<QRgb>{classColour.rgb()});
    EXPECT_EQ(image.pixelColor(lessonRect.left() + 1, lessonRect.center().y()), roomColour);
    // More than one colour means a pattern, and the class colour must still be among them, so the
    // lesson stays recognisable.
    EXPECT_GT(colours(marked).size(), 1) << "a lesson on a holiday is hatched";
    EXPECT_TRUE(colours(marked).contains(classColour.rgb()));
    EXPECT_FALSE(colours(event).contains(classColour.rgb())) << "an event is not a lesson";
    // Minute 555 is in view but before the lessons at 600, so the bare background of the day is
    // sampled. The holiday colour has more red than green, so a plain grey would not pass.
    const QRect friday = layout.columnBodyRect(6);
    const QColor tint = image.pixelColor(friday.left() + 3, layout.yOfMinute(555));
    EXPECT_NE(tint, QColor(Qt::white)) << "a holiday tints its day";
    EXPECT_GT(tint.red(), tint.green());
    // The day before is sampled at the same height and must stay white, which shows that the tint
    // keeps to the holiday's own column.
    const QRect thursday = layout.columnBodyRect(5);
    EXPECT_EQ(image.pixelColor(thursday.left() + 3, layout.yOfMinute(555)), QColor(Qt::white));
}
