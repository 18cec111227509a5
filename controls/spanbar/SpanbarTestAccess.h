// What the tests reach inside the bar: its scale, list and tip, and the operations the mouse
// and the host work through.
#pragma once

#include "controls/spanbar/SpanbarExport.h"

#include <QDateTime>

class CSpanbarTipWnd;
class Spanbar;
class SpanbarIntervalList;
class SpanbarScale;
class SpanbarTimeFormat;
struct CSpanbarInterval;

class SPANBAR_EXPORT SpanbarTestAccess
{
public:
    static const SpanbarScale& scale(const Spanbar& bar);
    // Sizes the bar and lays it out at once, shown or not.
    static void setSize(Spanbar& bar, int width, int height);
    static SpanbarIntervalList& intervals(Spanbar& bar);
    static CSpanbarTipWnd& tip(Spanbar& bar);
    static const SpanbarTimeFormat& boxFormat(const Spanbar& bar);
    static const SpanbarTimeFormat& tipFormat(const Spanbar& bar);
    static const SpanbarTimeFormat& scaleFormat(const Spanbar& bar);

    // Minutes of the bar's day, 1440 for 24:00; returns the new index.
    static int InsertSorted(Spanbar& bar, int startMinute, int endMinute, qint16 status = -1);
    static void SelectInterval(Spanbar& bar, int index);
    static void DeleteInterval(Spanbar& bar, int index);
    static void ResetIntervals(Spanbar& bar);
    static int selectedIndex(const Spanbar& bar);

    // The timers run their work at once, as if their time had passed.
    static bool mergeTimerActive(const Spanbar& bar);
    static void fireMergeTimer(Spanbar& bar);
    static bool hoverTimerActive(const Spanbar& bar);
    static void fireHoverTimer(Spanbar& bar);
    static int dragMode(const Spanbar& bar);
};
