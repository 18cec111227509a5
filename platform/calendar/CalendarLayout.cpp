/*
 * Maps dates to week rows and weekday columns, and those to pixels and back. Rows count from the
 * start of the week that holds the first day, so the first and last rows may have cells without a
 * day. Changes of range, first weekday or area all pass the scroll position through
 * setFirstVisibleWeek again, because each can change how far the window may scroll. Drawing and
 * hit testing share columnX and rowY, so a point finds the cell that was drawn under it.
 */
#include "platform/calendar/CalendarLayout.h"

#include <algorithm>

void CalendarLayout::setRange(const QDate& first, const QDate& last)
{
    m_first = first;
    m_last = last.isValid() && first.isValid() && last < first ? first : last;
    setFirstVisibleWeek(m_firstVisibleWeek);
}

bool CalendarLayout::contains(const QDate& day) const
{
    return day.isValid() && m_first.isValid() && day >= m_first && day <= m_last;
}

QDate CalendarLayout::clamped(const QDate& day) const
{
    // Without a range the day comes back unchanged; callers that need a row still get -1 from
    // weekOf.
    if (!m_first.isValid() || !day.isValid())
        return day;
    return std::clamp(day, m_first, m_last);
}

void CalendarLayout::setFirstDayOfWeek(Qt::DayOfWeek day)
{
    m_firstDayOfWeek = day;
    setFirstVisibleWeek(m_firstVisibleWeek);
}

int CalendarLayout::weekdayNumber(const QDate& day, Qt::DayOfWeek firstDayOfWeek)
{
    // Qt counts Monday as 1 and Sunday as 7. With weeks from Sunday, Monday gives (1 - 7 + 7) % 7
    // + 1 = 2; adding 7 keeps the remainder from going negative.
    return (day.dayOfWeek() - int(firstDayOfWeek) + 7) % 7 + 1;
}

QDate CalendarLayout::weekStart(const QDate& day) const
{
    return day.addDays(1 - weekdayNumber(day, m_firstDayOfWeek));
}

int CalendarLayout::weekCount() const
{
    if (!m_first.isValid() || !m_last.isValid())
        return 0;
    // Counts the calendar weeks touched, not days / 7: with weeks from Sunday, a Wednesday through
    // the next Monday is six days but two rows.
    return int(weekStart(m_first).daysTo(weekStart(m_last)) / 7) + 1;
}

int CalendarLayout::weekOf(const QDate& day) const
{
    if (!contains(day))
        return -1;
    return int(weekStart(m_first).daysTo(day) / 7);
}

int CalendarLayout::columnOf(const QDate& day) const
{
    return weekdayNumber(day, m_firstDayOfWeek) - 1;
}

QDate CalendarLayout::dayAt(int week, int column) const
{
    if (!m_first.isValid() || column < 0 || column > 6)
        return {};
    const QDate day = weekStart(m_first).addDays(qint64(week) * 7 + column);
    return contains(day) ? day : QDate();
}

void CalendarLayout::setArea(const QRect& area, int headerHeight, int visibleWeeks)
{
    m_area = area;
    // The header never takes more than the area's height, so the body's height cannot go negative.
    m_headerHeight = std::clamp(headerHeight, 0, std::max(0, area.height()));
    m_visibleWeeks = std::max(1, visibleWeeks);
    setFirstVisibleWeek(m_firstVisibleWeek);
}

int CalendarLayout::weeksFitting(int height, int minRowHeight)
{
    return std::max(1, height / std::max(1, minRowHeight));
}

int CalendarLayout::visibleWeeks() const
{
    // At least 1 even without a range, since rowY divides by it.
    return std::max(1, std::min(m_visibleWeeks, weekCount()));
}

int CalendarLayout::lastScrollWeek() const
{
    // Ten weeks seen four at a time can scroll to week 6, which puts the last week in the bottom
    // row; a range that fits gives 0.
    return std::max(0, weekCount() - visibleWeeks());
}

void CalendarLayout::setFirstVisibleWeek(int week)
{
    m_firstVisibleWeek = std::clamp(week, 0, lastScrollWeek());
}

QDate CalendarLayout::firstVisibleDay() const
{
    // The top row may begin before the range, so the first column that holds a day is looked for.
    for (int column = 0; column < 7; ++column) {
        const QDate day = dayAt(m_firstVisibleWeek, column);
        if (day.isValid())
            return day;
    }
    return {};
}

QDate CalendarLayout::lastVisibleDay() const
{
    const int week = m_firstVisibleWeek + visibleWeeks() - 1;
    for (int column = 6; column >= 0; --column) {
        const QDate day = dayAt(week, column);
        if (day.isValid())
            return day;
    }
    return {};
}

void CalendarLayout::bringIntoView(const QDate& day, Placement placement)
{
    // A day outside the range scrolls to the nearest end instead; -1 is left for an invalid day or
    // no range.
    const int week = weekOf(clamped(day));
    if (week < 0)
        return;
    if (placement == Placement::AtTop)
        setFirstVisibleWeek(week);
    else if (week < m_firstVisibleWeek)
        setFirstVisibleWeek(week);
    else if (week >= m_firstVisibleWeek + visibleWeeks())
        setFirstVisibleWeek(week - visibleWeeks() + 1);
}

// Multiplying before dividing spreads the leftover pixels over the columns: a width of 100 puts
// the edges at 0, 14, 28, 42, 57, 71, 85 and 100, with no gap at the right.
int CalendarLayout::columnX(int column) const
{
    return m_area.left() + m_area.width() * column / 7;
}

int CalendarLayout::rowY(int visibleRow) const
{
    const int body = m_area.height() - m_headerHeight;
    return m_area.top() + m_headerHeight + body * visibleRow / visibleWeeks();
}

QRect CalendarLayout::headerRect(int column) const
{
    // QRect's second corner is included in the rectangle, so each one ends a pixel before the next
    // begins.
    return QRect(QPoint(columnX(column), m_area.top()),
                 QPoint(columnX(column + 1) - 1, m_area.top() + m_headerHeight - 1));
}

QRect CalendarLayout::cellRect(int visibleRow, int column) const
{
    return QRect(QPoint(columnX(column), rowY(visibleRow)),
                 QPoint(columnX(column + 1) - 1, rowY(visibleRow + 1) - 1));
}

QRect CalendarLayout::dayRect(const QDate& day) const
{
    const int row = weekOf(day) - m_firstVisibleWeek;
    if (weekOf(day) < 0 || row < 0 || row >= visibleWeeks())
        return {};
    return cellRect(row, columnOf(day));
}

QDate CalendarLayout::dayAt(const QPoint& point) const
{
    const int bodyTop = m_area.top() + m_headerHeight;
    if (!m_area.contains(point) || point.y() < bodyTop || weekCount() == 0)
        return {};
    int column = 0;
    // Walks the real edges rather than dividing by a width, because columns can differ by a pixel;
    // the last column takes what remains.
    while (column < 6 && point.x() >= columnX(column + 1))
        ++column;
    int row = 0;
    while (row < visibleWeeks() - 1 && point.y() >= rowY(row + 1))
        ++row;
    return dayAt(m_firstVisibleWeek + row, column);
}
