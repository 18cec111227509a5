// Drawing, moving, resizing, merging and removing intervals with the mouse, on a bar 750 pixels
// high (30 pixels an hour).
#include "controls/spanbar/CSpanbarTipWnd.h"
#include "tests/controls/spanbar/SpanbarFixture.h"

// Drives a bar through simulated presses, drags, releases and keys, then checks two records: the
// intervals as text and the events in the order they were logged. A drag alters the intervals at
// once, while a change is logged just for an edit that stands, so a cancelled drag leaves none
// behind. Adding through add logs nothing, hence the expected lists begin with what the mouse did.
// Midnight lies at pixel 27 and a pixel is two minutes; times snap down to the quarter hour, so
// pixel 332 is 10:10 and gives 10:00.
class SpanbarMouseTest : public SpanbarFixture
{
protected:
    // The log is hooked up before a test adds its intervals, so an event fired by that setup would
    // show in the expected lists.
    void SetUp() override
    {
        bar = makeBar(750);
        logEvents(*bar, log);
    }
    // Returns void because ASSERT_TRUE leaves its function with a bare return; a failure ends this
    // helper, not the test that called it.
    void add(int fromHour, int fromMinute, int toHour, int toMinute = 0)
    {
        ASSERT_TRUE(bar->AddInterval(at(fromHour, fromMinute), at(toHour, toMinute), -1));
    }
    std::unique_ptr<Spanbar> bar;
    QStringList log;
};

TEST_F(SpanbarMouseTest, AClickPutsTheIntervalBackAndFiresNothing)
{
    add(10, 0, 12);
    // Selected beforehand, since pressing an unselected interval logs select(0).
    bar->SetCurSel(0);
    log.clear();
    // One pixel lower is the next quarter hour: the pointer's jitter moved the interval.
    const int y = yOf(*bar, 11) + 7;
    // Pixel 364 is 11:14 and snaps to 11:00, pixel 365 is 11:16 and snaps to 11:15.
    press(*bar, y);
    drag(*bar, y + 1);
    EXPECT_EQ(intervalsOf(*bar), QStringList{"10:15-12:15"});
    release(*bar, y + 1);
    EXPECT_EQ(intervalsOf(*bar), QStringList{"10:00-12:00"});
    EXPECT_TRUE(log.isEmpty()) << log.join(' ').toStdString();
}

TEST_F(SpanbarMouseTest, AnEndEdgeDraggedAboveTheStartStopsAtAQuarterHour)
{
    add(10, 0, 12);
    // An interval covers the pixels from its start up to, but not including, its end, so its last
    // row is 386 and grabs the end.
    const int endEdge = yOf(*bar, 12) - 1;
    press(*bar, endEdge);
    EXPECT_EQ(SpanbarTestAccess::dragMode(*bar), 1);
    // Pixel 200 means 05:45, long before the start; the end stops at 10:15 instead of crossing it.
    drag(*bar, 200);
    EXPECT_EQ(intervalsOf(*bar), QStringList{"10:00-10:15"});
    release(*bar, 200);
    EXPECT_EQ(log, QStringList({"select(0)", "change(0,10:00,10:15)"}));
}

TEST_F(SpanbarMouseTest, AStartEdgeDraggedBelowTheEndStopsAtAQuarterHour)
{
    add(10, 0, 12);
    press(*bar, yOf(*bar, 10));
    EXPECT_EQ(SpanbarTestAccess::dragMode(*bar), 0);
    // Pixel 600 means 19:00, past the end.
    drag(*bar, 600);
    EXPECT_EQ(intervalsOf(*bar), QStringList{"11:45-12:00"});
}

TEST_F(SpanbarMouseTest, AnIntervalMovedPastMidnightKeepsItsLengthAndEndsThere)
{
    add(20, 0, 22);
    press(*bar, yOf(*bar, 21));
    // From 21:00 to 23:45 is 2 h 45 min, which would give 22:45 to 00:45. The start is held at
    // 22:00 so that both hours fit, and the plus sign marks midnight as belonging to the next day.
    drag(*bar, 740);
    EXPECT_EQ(intervalsOf(*bar), QStringList{"22:00-+00:00"});
    drag(*bar, 900);
    EXPECT_EQ(intervalsOf(*bar), QStringList{"22:00-+00:00"});
    drag(*bar, 900);
    release(*bar, 900);
    EXPECT_EQ(log, QStringList({"select(0)", "change(0,22:00,+00:00)"}));

    // And up past midnight at the top.
    log.clear();
    press(*bar, yOf(*bar, 23));
    // Above the bar the pointer counts as 00:00, 23 hours up; the start stops at midnight and the
    // end stays two hours after it.
    drag(*bar, -100);
    release(*bar, -100);
    EXPECT_EQ(intervalsOf(*bar), QStringList{"00:00-02:00"});
    EXPECT_EQ(log, QStringList{"change(0,00:00,02:00)"});
}

TEST_F(SpanbarMouseTest, DrawingOnAnEmptyPartAddsAnIntervalWhenTheMouseMoved)
{
    const int y = yOf(*bar, 10) + 5;
    press(*bar, y);
    release(*bar, y);
    EXPECT_TRUE(intervalsOf(*bar).isEmpty());
    EXPECT_TRUE(log.isEmpty());

    press(*bar, y);
    // Thirty pixels are an hour: 10:10 to 11:10, both snapped down.
    drag(*bar, y + 30);
    release(*bar, y + 30);
    EXPECT_EQ(intervalsOf(*bar), QStringList{"10:00-11:00"});
    EXPECT_EQ(log, QStringList({"select(0)", "add(0,10:00,11:00)"}));
    EXPECT_EQ(bar->GetCurSel(), 0);

    // Drawn upward, the press is the end.
    log.clear();
    press(*bar, yOf(*bar, 15) + 5);
    drag(*bar, yOf(*bar, 13) + 5);
    release(*bar, yOf(*bar, 13) + 5);
    EXPECT_EQ(intervalsOf(*bar), QStringList({"10:00-11:00", "13:00-15:00"}));
    // The list is kept in order of time, so the later interval gets index 1, and it is selected
    // before add is logged.
    EXPECT_EQ(log, QStringList({"select(1)", "add(1,13:00,15:00)"}));
}

TEST_F(SpanbarMouseTest, ANewIntervalStopsAtItsNeighbourAndNeverMerges)
{
    add(12, 0, 13);
    press(*bar, yOf(*bar, 10) + 5);
    // The pointer reaches 12:30, inside the neighbour, but the new end is cut at 12:00.
    drag(*bar, yOf(*bar, 12, 30) + 5);
    EXPECT_FALSE(SpanbarTestAccess::mergeTimerActive(*bar));
    release(*bar, yOf(*bar, 12, 30) + 5);
    EXPECT_EQ(intervalsOf(*bar), QStringList({"10:00-12:00", "12:00-13:00"}));
    EXPECT_EQ(log, QStringList({"select(0)", "add(0,10:00,12:00)"}));
}

TEST_F(SpanbarMouseTest, IntervalsHeldTogetherMergeWhenTheTimerRuns)
{
    add(9, 0, 10);
    add(11, 0, 12);
    press(*bar, yOf(*bar, 9, 30));
    // The pointer went down 1 h 30 min, which would give 10:30 to 11:30. As just the end reaches
    // into the neighbour, the interval is held at 11:00 with its length kept, and the merge timer
    // starts.
    drag(*bar, yOf(*bar, 11));
    EXPECT_EQ(intervalsOf(*bar), QStringList({"10:00-11:00", "11:00-12:00"}));
    ASSERT_TRUE(SpanbarTestAccess::mergeTimerActive(*bar));

    SpanbarTestAccess::fireMergeTimer(*bar);
    EXPECT_EQ(intervalsOf(*bar), QStringList{"10:00-12:00"});
    EXPECT_FALSE(SpanbarTestAccess::mergeTimerActive(*bar));
    release(*bar, yOf(*bar, 11));
    // The neighbour goes, and the dragged interval keeps index 0 and takes over its end.
    EXPECT_EQ(log, QStringList({"select(0)", "remove(11:00,12:00)", "change(0,10:00,12:00)"}));
}

TEST_F(SpanbarMouseTest, AStartHeldAgainstTheIntervalAboveMergesIntoIt)
{
    add(9, 0, 10);
    add(11, 0, 12);
    press(*bar, yOf(*bar, 11));
    drag(*bar, yOf(*bar, 9, 30));
    EXPECT_EQ(intervalsOf(*bar), QStringList({"09:00-10:00", "10:00-12:00"}));
    SpanbarTestAccess::fireMergeTimer(*bar);
    release(*bar, yOf(*bar, 9, 30));
    EXPECT_EQ(intervalsOf(*bar), QStringList{"09:00-12:00"});
    // Here the dragged interval is the one that goes, so the selection is cleared first. It is
    // removed with the times it was held at, 10:00 to 12:00, not with its first start of 11:00.
    EXPECT_EQ(log, QStringList({"select(1)", "select(-1)", "remove(10:00,12:00)",
                                "change(0,09:00,12:00)"}));
}

TEST_F(SpanbarMouseTest, ReleasedBeforeTheMergeTheIntervalIsOnlyHeldAgainstItsNeighbour)
{
    add(9, 0, 10);
    add(11, 0, 12);
    press(*bar, yOf(*bar, 9, 30));
    drag(*bar, yOf(*bar, 11));
    release(*bar, yOf(*bar, 11));
    EXPECT_FALSE(SpanbarTestAccess::mergeTimerActive(*bar));
    EXPECT_EQ(intervalsOf(*bar), QStringList({"10:00-11:00", "11:00-12:00"}));
    EXPECT_EQ(log, QStringList({"select(0)", "change(0,10:00,11:00)"}));

    // Moved away again before the time is up, the merge is off too.
    log.clear();
    press(*bar, yOf(*bar, 10, 30));
    drag(*bar, yOf(*bar, 11));
    ASSERT_TRUE(SpanbarTestAccess::mergeTimerActive(*bar));
    // The shift counts from 11:00, where the interval was held, not from the press at 10:30: one
    // hour up gives 09:00 to 10:00, where half an hour would give 09:30 to 10:30.
    drag(*bar, yOf(*bar, 10));
    EXPECT_FALSE(SpanbarTestAccess::mergeTimerActive(*bar));
    release(*bar, yOf(*bar, 10));
    EXPECT_EQ(intervalsOf(*bar), QStringList({"09:00-10:00", "11:00-12:00"}));
}

TEST_F(SpanbarMouseTest, AMoveOntoAnotherIntervalIsUndone)
{
    add(9, 0, 10);
    add(11, 0, 13);
    press(*bar, yOf(*bar, 9, 30));
    // Onto the other one's start, sharing it: an overlap like any other.
    drag(*bar, yOf(*bar, 11, 30));
    EXPECT_EQ(intervalsOf(*bar), QStringList({"09:00-10:00", "11:00-13:00"}));
    // Wholly inside it.
    drag(*bar, yOf(*bar, 12));
    // A refused move does not shift the starting point: 2 h 30 min from the press at 09:30 gives
    // 11:30 to 12:30, which is refused again.
    EXPECT_EQ(intervalsOf(*bar), QStringList({"09:00-10:00", "11:00-13:00"}));
    EXPECT_FALSE(SpanbarTestAccess::mergeTimerActive(*bar));
    release(*bar, yOf(*bar, 12));
    EXPECT_EQ(log, QStringList{"select(0)"});
}

TEST_F(SpanbarMouseTest, AnIntervalDraggedBesideTheBarIsRemoved)
{
    add(9, 0, 10);
    press(*bar, yOf(*bar, 9, 30));
    drag(*bar, yOf(*bar, 9, 30), -20);
    EXPECT_FALSE(SpanbarTestAccess::tip(*bar).isVisible());
    release(*bar, yOf(*bar, 9, 30), -20);
    EXPECT_TRUE(intervalsOf(*bar).isEmpty());
    EXPECT_EQ(log, QStringList({"select(0)", "select(-1)", "remove(09:00,10:00)"}));
}

TEST_F(SpanbarMouseTest, WithOneIntervalOnlyAnEmptyPartNeitherSelectsNorDrawsNorRemoves)
{
    // Built directly, the bar holds a single interval and starts with 08:00 to 17:00.
    Spanbar single(barDay(), clock24NoZero());
    SpanbarTestAccess::setSize(single, 160, 750);
    QStringList events;
    logEvents(single, events);

    press(single, yOf(single, 20));
    drag(single, yOf(single, 22));
    release(single, yOf(single, 22));
    EXPECT_EQ(intervalsOf(single), QStringList{"08:00-17:00"});
    EXPECT_EQ(single.GetCurSel(), -1);

    // Even a press on the interval itself logs no select here, and pulling it off the bar leaves
    // it in place.
    press(single, yOf(single, 12));
    drag(single, yOf(single, 12), -20);
    release(single, yOf(single, 12), -20);
    EXPECT_EQ(intervalsOf(single), QStringList{"08:00-17:00"});
    EXPECT_TRUE(events.isEmpty()) << events.join(' ').toStdString();
}

TEST_F(SpanbarMouseTest, EscapeAndLosingTheFocusPutADraggedIntervalBack)
{
    add(10, 0, 12);
    press(*bar, yOf(*bar, 11));
    const CSpanbarTipWnd& tip = SpanbarTestAccess::tip(*bar);
    EXPECT_TRUE(tip.isVisible());
    drag(*bar, yOf(*bar, 14));
    EXPECT_EQ(intervalsOf(*bar), QStringList{"13:00-15:00"});
    key(*bar, Qt::Key_Escape);
    EXPECT_EQ(intervalsOf(*bar), QStringList{"10:00-12:00"});
    EXPECT_FALSE(tip.isVisible());
    // Escape ends the drag though the button is still down, so later moves and the release must
    // change nothing.
    drag(*bar, yOf(*bar, 16));
    release(*bar, yOf(*bar, 16));
    EXPECT_EQ(intervalsOf(*bar), QStringList{"10:00-12:00"});

    press(*bar, yOf(*bar, 12) - 1);
    drag(*bar, yOf(*bar, 18));
    EXPECT_EQ(intervalsOf(*bar), QStringList{"10:00-18:00"});
    // Sent straight to the bar, so the test does not depend on the window system moving the focus.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(bar.get(), &focusOut);
    release(*bar, yOf(*bar, 18));
    EXPECT_EQ(intervalsOf(*bar), QStringList{"10:00-12:00"});

    // A new interval being drawn is dropped.
    press(*bar, yOf(*bar, 20));
    drag(*bar, yOf(*bar, 21));
    key(*bar, Qt::Key_Escape);
    release(*bar, yOf(*bar, 21));
    EXPECT_EQ(intervalsOf(*bar), QStringList{"10:00-12:00"});
    // The first press selects the interval and it stays selected through the three cancelled
    // drags.
    EXPECT_EQ(log, QStringList{"select(0)"});
}

TEST_F(SpanbarMouseTest, ResizingShowsTheTimesInTheTip)
{
    add(10, 0, 12);
    press(*bar, yOf(*bar, 12) - 1);
    drag(*bar, yOf(*bar, 13, 30));
    const CSpanbarTipWnd& tip = SpanbarTestAccess::tip(*bar);
    EXPECT_TRUE(tip.isVisible());
    EXPECT_EQ(tip.shownText(), QStringLiteral("10:00 - 13:30\n3 h 30 m"));
    release(*bar, yOf(*bar, 13, 30));
    EXPECT_FALSE(tip.isVisible());
}

TEST_F(SpanbarMouseTest, ATipShowsWhenThePointerRestsOnAnInterval)
{
    add(10, 0, 12);
    // Half an hour is 15 pixels high against 60 for the first interval, so the tip has to give its
    // times as well as its length.
    add(14, 0, 14, 30);
    const CSpanbarTipWnd& tip = SpanbarTestAccess::tip(*bar);

    hover(*bar, yOf(*bar, 11));
    ASSERT_TRUE(SpanbarTestAccess::hoverTimerActive(*bar));
    EXPECT_FALSE(tip.isVisible());
    SpanbarTestAccess::fireHoverTimer(*bar);
    EXPECT_TRUE(tip.isVisible());
    // A tall interval shows its times itself: the tip gives the length.
    EXPECT_EQ(tip.shownText(), QStringLiteral("2 h"));
    EXPECT_FALSE(SpanbarTestAccess::hoverTimerActive(*bar));

    hover(*bar, yOf(*bar, 13));
    EXPECT_FALSE(tip.isVisible());
    EXPECT_FALSE(SpanbarTestAccess::hoverTimerActive(*bar));

    hover(*bar, yOf(*bar, 14, 15));
    SpanbarTestAccess::fireHoverTimer(*bar);
    EXPECT_EQ(tip.shownText(), QStringLiteral("14:00 - 14:30\n 30 m"));
    key(*bar, Qt::Key_Shift);
    EXPECT_FALSE(tip.isVisible());
}
