// The day scale: hour height, label step, times to pixels and back.
#include "controls/spanbar/SpanbarScale.h"

#include "tests/controls/spanbar/SpanbarFixture.h"

// Checks the arithmetic that the painting and the mouse share: a height gives the hour height and
// label step, times become pixels, and points become times again. The layout must be calculated
// before the scale is asked anything, which the first test does by hand and the others leave to a
// bar 750 pixels high. There a time lies at 27 plus half a pixel a minute, and the way back snaps
// down to a quarter hour.
TEST(SpanbarScaleTest, LayoutFollowsTheHeight)
{
    struct Case
    {
        int height, hourHeight, labelStep;
    };
    // Where there are labels they stand at least 16 pixels apart: 7 * 3 = 21 and 2 * 8 = 16, while
    // 15 * 1 would be too close. A step of 0 means no labels.
    const Case cases[] = {{750, 30, 1}, {589, 23, 1}, {400, 15, 2},
                          {200, 7, 3},  {100, 2, 8},  {60, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        SpanbarScale scale(QDate(2024, 11, 15));
        scale.RecalcLayout(160, c.height, 40, 13);
        EXPECT_EQ(scale.hourHeight(), c.hourHeight);
        EXPECT_EQ(scale.labelStep(), c.labelStep);
        EXPECT_EQ(scale.tipThreshold(), 30);
    }
}

class SpanbarScaleAt750 : public SpanbarFixture
{
protected:
    void SetUp() override { bar = makeBar(750); }
    const SpanbarScale& scale() const { return SpanbarTestAccess::scale(*bar); }
    std::unique_ptr<Spanbar> bar;
};

TEST_F(SpanbarScaleAt750, TimeToYPlacesEveryQuarterOnItsPixel)
{
    // For 10:30 that is 27 + 630 / 2 = 342.
    const struct
    {
        QDateTime time;
        int y;
    } cases[] = {{at(0), 27}, {at(10), 327}, {at(10, 30), 342}, {at(17), 537}, {at(24), 747}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time.toString().toStdString());
        EXPECT_EQ(scale().TimeToY(c.time), c.y);
    }
}

TEST_F(SpanbarScaleAt750, PointToTimeSnapsDownToTheQuarterHour)
{
    const int inColumn = scale().columnLeft() + 5;
    const struct
    {
        int y;
        // Pixel 352 is 650 minutes, 10:50, and gives 10:45. Pixel 20 lies above the midnight line,
        // yet both modes take it as 00:00.
        QDateTime time;
    } cases[] = {{332, at(10)}, {352, at(10, 45)}, {340, at(10, 15)}, {20, at(0)}, {600, at(19)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(scale().PointToTime(QPoint(inColumn, c.y), true), c.time);
        EXPECT_EQ(scale().PointToTime(QPoint(inColumn, c.y), false), c.time);
    }
}

TEST_F(SpanbarScaleAt750, StrictModeRefusesWhatLooseModeHoldsToTheDay)
{
    const int inColumn = scale().columnLeft() + 5;
    EXPECT_EQ(scale().PointToTime(QPoint(inColumn, 738), true), std::nullopt);
    // Pixel 738 is 23:42, so loose mode snaps it to 23:30.
    EXPECT_EQ(scale().PointToTime(QPoint(inColumn, 738), false), at(23, 30));
    EXPECT_EQ(scale().PointToTime(QPoint(inColumn, 747), false), at(24));
    EXPECT_EQ(scale().PointToTime(QPoint(inColumn, 2000), false), at(24));
    EXPECT_EQ(scale().PointToTime(QPoint(inColumn, -50), false), at(0));
    // Beside the column (over the labels, or right of the bar) only loose mode gives a time.
    EXPECT_EQ(scale().PointToTime(QPoint(scale().columnLeft() - 1, 332), true), std::nullopt);
    // columnRight() is already outside the column, being the first pixel past it.
    EXPECT_EQ(scale().PointToTime(QPoint(scale().columnRight(), 332), true), std::nullopt);
    EXPECT_EQ(scale().PointToTime(QPoint(scale().columnLeft() - 1, 332), false), at(10));
}

TEST_F(SpanbarScaleAt750, AnIntervalToMidnightEndsOnTheNextDayAndOnTheLastLine)
{
    const int index = SpanbarTestAccess::InsertSorted(*bar, 22 * 60, 24 * 60);
    const CSpanbarInterval& interval = *SpanbarTestAccess::intervals(*bar).at(index);
    EXPECT_EQ(interval.end, QDateTime(barDay().addDays(1), QTime(0, 0), Qt::UTC));
    const QRect rect = scale().GetIntervalRect(interval);
    EXPECT_EQ(rect.top(), 687);
    // Top plus height is the row after the last one; QRect::bottom() would give 746.
    EXPECT_EQ(rect.top() + rect.height(), 747);
    EXPECT_EQ(rect.left(), scale().columnLeft());
    EXPECT_EQ(rect.left() + rect.width(), 160 - 12);
}
