// One interval of the time bar: its start and end on the bar's day, and the status that picks
// its colour.
#pragma once

#include <QDateTime>

struct CSpanbarInterval
{
    // Wall-clock times of the bar's day in UTC form, so that no daylight-saving change shifts
    // them; an end at 24:00 is the next day's 00:00.
    QDateTime start;
    QDateTime end;
    // -1 for intervals drawn with the mouse and for the default interval.
    qint16 status = -1;

    bool operator==(const CSpanbarInterval& other) const = default;
};
