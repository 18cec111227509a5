// What the bar paints, read from a grab of it: boxes, stems, frames, hour lines and labels.
#include "controls/spanbar/SpanbarScale.h"
#include "tests/controls/spanbar/SpanbarFixture.h"

#include <QImage>
#include <QPixmap>

namespace {

// Frames, filling, text and background get colours that differ from one another, so that a single
// pixel of the grab tells which part was painted there. The tests take positions from the bar's
// own scale and compare them with these values.
const QColor Fill(0, 255, 0);
const QColor Light(255, 255, 0);
const QColor Dark(128, 0, 128);
const QColor Shadow(40, 40, 40);

// Finds interval text, which is painted red. The margin of 80 keeps out the yellow and purple
// frames and the green filling, and also a pixel half red and half green. The orange status colour
// (255, 128, 0) would pass, so text cannot be counted on an interval that has it.
bool reddish(QColor c)
{
    return c.red() > c.green() + 80 && c.red() > c.blue() + 80;
}

// Finds label text, painted blue on white: a half-covered pixel (128, 128, 255) still passes,
// while the purple hour lines (128, 0, 128) do not.
bool bluish(QColor c)
{
    return c.blue() > c.red() + 80 && c.blue() > c.green() + 80;
}

int countIn(const QImage& image, const QRect& area, bool (*test)(QColor))
{
    int found = 0;
    // QRect's bottom and right are the last row and column inside it, hence the <= in both loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            found += test(image.pixelColor(x, y)) ? 1 : 0;
    }
    return found;
}

} // namespace

class SpanbarPaintTest : public SpanbarFixture
{
protected:
    std::unique_ptr<Spanbar> paintedBar(int height)
    {
        auto bar = makeBar(height);
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Light, Light);
        palette.setColor(QPalette::Dark, Dark);
        palette.setColor(QPalette::Shadow, Shadow);
        palette.setColor(QPalette::Midlight, QColor(0, 200, 200));
        palette.setColor(QPalette::Button, QColor(180, 180, 180));
        // palette() gave a copy, so the changed roles reach the bar only here.
        bar->setPalette(palette);
        bar->setIntervalColor(SpanbarColor::fromColor(Fill));
        bar->setIntervalTextColor(SpanbarColor::fromColor(Qt::red));
        bar->setForegroundColor(SpanbarColor::fromColor(Qt::blue));
        bar->setBackgroundColor(SpanbarColor::fromColor(Qt::white));
        return bar;
    }
    // Widget coordinates can be used on the image as they are while the device pixel ratio is 1.
    static QImage grab(Spanbar& bar) { return bar.grab().toImage(); }
    // The index is the place in the sorted list, so it changes when an earlier interval is
    // inserted.
    static QRect rectOf(Spanbar& bar, int index)
    {
        return SpanbarTestAccess::scale(bar).GetIntervalRect(
            *SpanbarTestAccess::intervals(bar).at(index));
    }
};

TEST_F(SpanbarPaintTest, AQuarterHourIsAPlainBoxWithoutTimes)
{
    const auto bar = paintedBar(750);
    SpanbarTestAccess::InsertSorted(*bar, 10 * 60, 10 * 60 + 15);
    const QRect rect = rectOf(*bar, 0);
    // Fifteen minutes are 7.5 pixels, cut to 7: half of the 14 rows that a box with times takes.
    ASSERT_EQ(rect.height(), 7);
    const QImage image = grab(*bar);

    EXPECT_EQ(countIn(image, rect, reddish), 0);
    EXPECT_EQ(image.pixelColor(rect.left() + 1, rect.top()), Light);
    EXPECT_EQ(image.pixelColor(rect.left(), rect.top() + 3), Light);
    EXPECT_EQ(image.pixelColor(rect.left() + 3, rect.bottom()), Dark);
    EXPECT_EQ(image.pixelColor(rect.right(), rect.top() + 3), Dark);
    // The frame is one pixel wide on each side; what is left must be filling from top to bottom.
    const QRect inside = rect.adjusted(1, 1, -1, -1);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        EXPECT_EQ(image.pixelColor(inside.center().x(), y), Fill) << y;
}

TEST_F(SpanbarPaintTest, ATallIntervalHasTwoBoxesWithTimesAndAStemAThirdAsWide)
{
    const auto bar = paintedBar(750);
    SpanbarTestAccess::InsertSorted(*bar, 10 * 60, 12 * 60);
    const QRect rect = rectOf(*bar, 0);
    ASSERT_EQ(rect.height(), 60);
    const QImage image = grab(*bar);

    const QRect startBox(rect.left(), rect.top(), rect.width(), 14);
    // bottom() is the last row inside, so starting 13 rows above it gives 14 rows: 373 to 386 for
    // this interval.
    const QRect endBox(rect.left(), rect.bottom() - 13, rect.width(), 14);
    EXPECT_GT(countIn(image, startBox, reddish), 0);
    EXPECT_GT(countIn(image, endBox, reddish), 0);
    EXPECT_EQ(image.pixelColor(rect.left(), startBox.bottom()), Dark);

    // Half-way down, off the hour lines: the stem, framed light and dark, between background.
    const int y = rect.top() + 23;
    const int third = rect.width() / 3;
    const int stemLeft = rect.left() + third;
    // Measured from the last column inside, so the stem's dark edge is the column tested here and
    // background follows right after it.
    const int stemRight = rect.right() - third;
    EXPECT_EQ(image.pixelColor(stemLeft - 1, y), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(stemLeft, y), Light);
    for (int x = stemLeft + 1; x < stemRight; ++x)
        EXPECT_EQ(image.pixelColor(x, y), Fill) << x;
    EXPECT_EQ(image.pixelColor(stemRight, y), Dark);
    EXPECT_EQ(image.pixelColor(stemRight + 1, y), QColor(Qt::white));
    EXPECT_EQ(countIn(image, QRect(rect.left(), y, rect.width(), 1), reddish), 0);
}

TEST_F(SpanbarPaintTest, TheSelectedIntervalIsFramedDarkAndStatusesHaveTheirColours)
{
    const auto bar = paintedBar(750);
    SpanbarTestAccess::InsertSorted(*bar, 9 * 60, 11 * 60);
    SpanbarTestAccess::InsertSorted(*bar, 12 * 60, 14 * 60, 3);
    // Status 3 was given to the second interval above; its colour replaces the general filling.
    bar->SetStatusColor(3, SpanbarColor::fromColor(QColor(255, 128, 0)));
    SpanbarTestAccess::SelectInterval(*bar, 0);
    const QImage image = grab(*bar);

    const QRect selected = rectOf(*bar, 0);
    EXPECT_EQ(image.pixelColor(selected.topLeft()), Shadow);
    EXPECT_EQ(image.pixelColor(selected.bottomRight()), Shadow);
    // The dark frame of the selection is the outermost pixel, and the light edge shows one pixel
    // further in.
    EXPECT_EQ(image.pixelColor(selected.left() + 1, selected.top() + 5), Light);
    const int stemY = selected.top() + 23;
    EXPECT_EQ(image.pixelColor(selected.left() + selected.width() / 3, stemY), Shadow);

    const QRect other = rectOf(*bar, 1);
    EXPECT_EQ(image.pixelColor(other.topLeft()), Light);
    EXPECT_EQ(image.pixelColor(other.left() + 3, other.top() + 23), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(other.center().x(), other.top() + 23), QColor(255, 128, 0));
}

TEST_F(SpanbarPaintTest, EveryHourHasItsLineAndLabelsStandAtTheLabelStep)
{
    const struct
    {
        int height, step;
    } cases[] = {{200, 3}, {750, 1}, {60, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        const auto bar = paintedBar(c.height);
        const SpanbarScale& scale = SpanbarTestAccess::scale(*bar);
        ASSERT_EQ(scale.labelStep(), c.step);
        const QImage image = grab(*bar);
        const int hourHeight = scale.hourHeight();
        for (int hour = 0; hour <= 24; ++hour) {
            SCOPED_TRACE(hour);
            // The middle of the hour's row, 12 pixels below the top: 27 for hour 0 at height 750,
            // and 15 for hour 0 at height 200.
            const int y = 12 + hour * hourHeight + hourHeight / 2;
            EXPECT_EQ(image.pixelColor(scale.columnLeft() + 2, y), Dark);
            const QRect labelRow(12, y, scale.labelWidth() - 5, 1);
            // The test for a step above 0 must come first, as a step of 0 would divide by zero. A
            // labelled hour is searched over seven rows, since a digit may have no ink in the
            // middle one. An unlabelled hour gets one row: at height 200 the next label is 7
            // pixels away and a taller band could catch its ink.
            if (c.step > 0 && hour % c.step == 0)
                EXPECT_GT(countIn(image, labelRow.adjusted(0, -3, 0, 3), bluish), 0);
            else
                EXPECT_EQ(countIn(image, labelRow, bluish), 0);
        }
    }
}
