// The bar's own list operations: the default interval, selection, deletion and reset.
#include "tests/controls/spanbar/SpanbarFixture.h"

#include <QSignalSpy>

TEST_F(SpanbarFixture, AFreshBarHoldsTheDefaultIntervalOnItsDay)
{
    Spanbar bar(barDay(), clock24NoZero());
    SpanbarIntervalList& list = SpanbarTestAccess::intervals(bar);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0)->start, at(8));
    EXPECT_EQ(list.at(0)->end, at(17));
    // The default interval has status -1, not 0.
    EXPECT_EQ(list.at(0)->status, -1);
    EXPECT_EQ(bar.day(), barDay());
    EXPECT_TRUE(bar.MergingIsAllowed());
    EXPECT_FALSE(bar.MultiplySelection());
}

TEST_F(SpanbarFixture, TurningSeveralIntervalsOffLeavesOne)
{
    Spanbar bar(barDay(), clock24NoZero());
    SpanbarIntervalList& list = SpanbarTestAccess::intervals(bar);
    bar.setMultiplySelection(true);
    ASSERT_EQ(list.count(), 1);
    // Moving the start off 8:00 lets the check below tell a restored default interval from the
    // first one merely being kept.
    list.at(0)->start = at(9);
    // Times are given here in minutes from midnight, so 18 * 60 is 18:00.
    SpanbarTestAccess::InsertSorted(bar, 18 * 60, 19 * 60);
    SpanbarTestAccess::InsertSorted(bar, 20 * 60, 21 * 60);
    // With three intervals in the list none is kept; the default 08:00-17:00 takes their place.
    bar.setMultiplySelection(false);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0)->start, at(8));
    EXPECT_EQ(list.at(0)->end, at(17));

    // A single interval is kept as it is.
    bar.setMultiplySelection(true);
    list.at(0)->start = at(10);
    bar.setMultiplySelection(false);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0)->start, at(10));
}

TEST_F(SpanbarFixture, SelectionChangesOnlyWithSeveralIntervalsAndSaysSo)
{
    Spanbar single(barDay(), clock24NoZero());
    QSignalSpy singleSpy(&single, &Spanbar::OnSelectionChanged);
    // With several intervals off the call is ignored: the index stays -1 and no event is fired.
    SpanbarTestAccess::SelectInterval(single, 0);
    EXPECT_EQ(SpanbarTestAccess::selectedIndex(single), -1);
    EXPECT_TRUE(singleSpy.isEmpty());

    const auto bar = makeBar();
    SpanbarTestAccess::InsertSorted(*bar, 9 * 60, 10 * 60);
    SpanbarTestAccess::InsertSorted(*bar, 12 * 60, 13 * 60);
    QSignalSpy spy(bar.get(), &Spanbar::OnSelectionChanged);
    SpanbarTestAccess::SelectInterval(*bar, 1);
    // Selecting the same interval again changes nothing, so no second event follows.
    SpanbarTestAccess::SelectInterval(*bar, 1);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);

    // Deleting the selected interval clears the selection first, with an event.
    SpanbarTestAccess::DeleteInterval(*bar, 1);
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy.at(1).at(0).toInt(), -1);
    EXPECT_EQ(SpanbarTestAccess::intervals(*bar).count(), 1);

    SpanbarTestAccess::SelectInterval(*bar, 0);
    SpanbarTestAccess::ResetIntervals(*bar);
    // The third event comes from selecting index 0. ResetIntervals clears the selection without
    // one, unlike deleting the selected interval.
    EXPECT_EQ(spy.size(), 3);
    EXPECT_EQ(SpanbarTestAccess::selectedIndex(*bar), -1);
    EXPECT_EQ(SpanbarTestAccess::intervals(*bar).count(), 0);
}
