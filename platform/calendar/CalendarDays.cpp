/*
 * Keeps looks in a hash that holds only days that were edited. Reading an unknown day gives one
 * shared plain look and adds nothing, while a setter creates the entry on first use and changes
 * one field, leaving the others.
 */
#include "platform/calendar/CalendarDays.h"

namespace {
const DayLook kPlain;
}

void CalendarDays::clear()
{
    m_looks.clear();
}

// The reference points into the hash or at kPlain; use it before the next edit or clear, which may
// move or drop the entry.
const DayLook& CalendarDays::look(const QDate& day) const
{
    const auto found = m_looks.constFind(day.toJulianDay());
    return found == m_looks.constEnd() ? kPlain : *found;
}

DayLook& CalendarDays::edit(const QDate& day)
{
    return m_looks[day.toJulianDay()];
}

void CalendarDays::setCoverColour(const QDate& day, const QColor& colour)
{
    if (day.isValid())
        edit(day).cover = colour;
}

void CalendarDays::setCoverColour(const QDate& first, const QDate& last, const QColor& colour)
{
    if (!first.isValid() || !last.isValid())
        return;
    // Both ends are included: equal dates cover one day, and a last day before the first covers
    // none.
    for (qint64 d = first.toJulianDay(); d <= last.toJulianDay(); ++d)
        m_looks[d].cover = colour;
}

void CalendarDays::setAlertColour(const QDate& day, const QColor& colour)
{
    if (day.isValid())
        edit(day).alert = colour;
}

void CalendarDays::setMark(const QDate& day, DayMark mark)
{
    if (day.isValid())
        edit(day).mark = mark;
}

void CalendarDays::setCaption(const QDate& day, const QString& caption)
{
    if (day.isValid())
        edit(day).caption = caption;
}

void CalendarDays::setTip(const QDate& day, const QString& tip)
{
    if (day.isValid())
        edit(day).tip = tip;
}
