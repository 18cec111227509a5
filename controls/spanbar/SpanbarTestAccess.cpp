/*
 * Forwards test calls to the bar's private members, so tests work on the real state and not on a
 * copy. Accessors hand out references into the bar, which are valid only while it lives.
 * Operations taking an index look the interval up in the list first, and the timer calls run the
 * handler directly without waiting for the event loop.
 */
#include "controls/spanbar/SpanbarTestAccess.h"

#include "controls/spanbar/Spanbar.h"

const SpanbarScale& SpanbarTestAccess::scale(const Spanbar& bar)
{
    return bar.m_scale;
}

void SpanbarTestAccess::setSize(Spanbar& bar, int width, int height)
{
    bar.resize(width, height);
    // Qt holds back the resize event of a hidden widget until it is shown, so the layout is run
    // here directly.
    bar.RecalcLayout(width, height);
}

SpanbarIntervalList& SpanbarTestAccess::intervals(Spanbar& bar)
{
    return bar.m_intervals;
}

CSpanbarTipWnd& SpanbarTestAccess::tip(Spanbar& bar)
{
    return *bar.m_tip;
}

const SpanbarTimeFormat& SpanbarTestAccess::boxFormat(const Spanbar& bar)
{
    return bar.m_boxFormat;
}

const SpanbarTimeFormat& SpanbarTestAccess::tipFormat(const Spanbar& bar)
{
    return bar.m_tipFormat;
}

const SpanbarTimeFormat& SpanbarTestAccess::scaleFormat(const Spanbar& bar)
{
    return bar.m_scaleFormat;
}

// Goes straight to the list, with no overlap check and no call to the bar itself.
int SpanbarTestAccess::InsertSorted(Spanbar& bar, int startMinute, int endMinute, qint16 status)
{
    auto interval = std::make_unique<CSpanbarInterval>();
    interval->start = bar.m_scale.at(startMinute);
    interval->end = bar.m_scale.at(endMinute);
    interval->status = status;
    return bar.m_intervals.InsertSorted(std::move(interval));
}

void SpanbarTestAccess::SelectInterval(Spanbar& bar, int index)
{
    // An index outside the list reaches the bar as a null pointer.
    bar.SelectInterval(bar.m_intervals.at(index));
}

void SpanbarTestAccess::DeleteInterval(Spanbar& bar, int index)
{
    bar.DeleteInterval(bar.m_intervals.at(index));
}

void SpanbarTestAccess::ResetIntervals(Spanbar& bar)
{
    bar.ResetIntervals();
}

int SpanbarTestAccess::selectedIndex(const Spanbar& bar)
{
    // Gives -1 when nothing in the list is selected.
    return bar.m_intervals.indexOf(bar.m_selected);
}

bool SpanbarTestAccess::mergeTimerActive(const Spanbar& bar)
{
    return bar.m_mergeTimer->isActive();
}

void SpanbarTestAccess::fireMergeTimer(Spanbar& bar)
{
    bar.OnMergeTimer();
}

bool SpanbarTestAccess::hoverTimerActive(const Spanbar& bar)
{
    return bar.m_hoverTimer->isActive();
}

void SpanbarTestAccess::fireHoverTimer(Spanbar& bar)
{
    bar.OnHoverTimer();
}

int SpanbarTestAccess::dragMode(const Spanbar& bar)
{
    return bar.m_dragMode;
}
