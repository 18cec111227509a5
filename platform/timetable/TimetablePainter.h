// Draws the week timetable a layout describes: the same drawing on the screen and on paper.
#pragma once

#include "platform/base/DateOrder.h"
#include "platform/timetable/TimetableLayout.h"

#include <QDate>
#include <QList>
#include <QPixmap>
#include <QStringList>

class QPainter;
class TimetableItems;

namespace TimetablePainter {

struct Labels
{
    QStringList dayNames;   // Sunday first, seven names
    QStringList monthNames; // January first, twelve names
    DateOrder order = DateOrder::MonthDayYear;
};

struct Highlights
{
    int currentItem = 0; // framed
    TimeRange range;     // shaded
    QDate today;         // its day's name in bold
};

// A day and month as the header shows them: "April 11", or "11 April" when the day comes first.
QString dayAndMonth(const QDate& date, const Labels& labels);
// "9 am", "12 pm": the time axis.
QString hourText(int hour);
// "9:30", "17:05" becomes "5:05": the times on an item.
QString clockText(int minute);

// pictures[0] is picture number 1.
void paint(QPainter& painter, const TimetableLayout& layout, const TimetableItems& items,
           const QList<QPixmap>& pictures, const Labels& labels, const Highlights& highlights);

} // namespace TimetablePainter
