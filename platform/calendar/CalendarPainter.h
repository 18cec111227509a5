// Draws the weeks a layout shows, with each day's looks: the same drawing on the screen and on
// paper.
#pragma once

#include <QDate>

class CalendarDays;
class CalendarLayout;
class QPainter;

namespace CalendarPainter {

struct Highlights
{
    QDate current; // framed
    QDate today;   // its number in bold
};

// The weekday header and every visible week of the layout, in the painter's font.
void paintWeeks(QPainter& painter, const CalendarLayout& layout, const CalendarDays& days,
                const Highlights& highlights);

} // namespace CalendarPainter
