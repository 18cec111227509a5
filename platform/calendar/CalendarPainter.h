// Draws the weeks a layout shows, with each day's looks: the same drawing on the screen and on
// paper.
#pragma once

#include <QDate>
#include <QStringList>

class CalendarDays;
class CalendarLayout;
class QPainter;

namespace CalendarPainter {

struct Highlights
{
    QDate current; // framed
    QDate today;   // its number in bold
};

struct Names
{
    QStringList dayNames;        // the first day of the week first; empty: the locale's
    bool monthOnFirstDay = true; // the 1st reads "1 Mar", so rows of many months stay clear
};

// The weekday header and every visible week of the layout, in the painter's font.
void paintWeeks(QPainter& painter, const CalendarLayout& layout, const CalendarDays& days,
                const Highlights& highlights, const Names& names = {});

} // namespace CalendarPainter
