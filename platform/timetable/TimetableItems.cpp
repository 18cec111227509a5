/*
 * Keeps the shown week as its Sunday and turns dates into columns and back by counting days from
 * it. Adding an item or setting its date asks columnOf first, which turns away a day off the week.
 * An item's number is its list position plus one, tested with contains before the list is read.
 */
#include "platform/timetable/TimetableItems.h"

#include "platform/base/Clock.h"

#include <algorithm>

namespace {

QDate sundayOf(const QDate& date)
{
    // Qt counts Monday as 1 and Sunday as 7, so the remainder is the days since Sunday: 0 for a
    // Sunday, 3 for a Wednesday.
    return date.addDays(-(date.dayOfWeek() % 7));
}

} // namespace

TimetableItems::TimetableItems() : m_sunday(sundayOf(Clock::today())) {}

void TimetableItems::setFirstShownDate(const QDate& date)
{
    if (!date.isValid())
        return;
    const QDate sunday = sundayOf(date);
    if (sunday == m_sunday)
        return;
    m_sunday = sunday;
    m_items.clear();
}

QDate TimetableItems::columnDate(int column) const
{
    if (column < 1 || column > 7)
        return {};
    return m_sunday.addDays(column - 1);
}

int TimetableItems::columnOf(const QDate& date) const
{
    // daysTo gives 0 for an invalid date, which would otherwise pass for Sunday, column 1.
    if (!date.isValid())
        return 0;
    const qint64 offset = m_sunday.daysTo(date);
    return offset >= 0 && offset < 7 ? int(offset) + 1 : 0;
}

void TimetableItems::clear()
{
    m_items.clear();
}

int TimetableItems::add(int startMinute, int endMinute, const QDate& date, const QString& text)
{
    if (columnOf(date) == 0)
        return 0;
    TimetableItem item;
    item.startMinute = startMinute;
    item.endMinute = std::max(startMinute, endMinute);
    item.date = date;
    item.text = text;
    m_items.append(item);
    return count();
}

const TimetableItem& TimetableItems::at(int item) const
{
    static const TimetableItem none;
    return contains(item) ? m_items.at(item - 1) : none;
}

bool TimetableItems::edit(int item, const std::function<void(TimetableItem&)>& change)
{
    if (!contains(item))
        return false;
    change(m_items[item - 1]);
    return true;
}

bool TimetableItems::setDate(int item, const QDate& date)
{
    if (columnOf(date) == 0)
        return false;
    return edit(item, [&](TimetableItem& entry) { entry.date = date; });
}

bool TimetableItems::setColumn(int item, int column)
{
    // A column outside 1..7 becomes an invalid date, which setDate refuses.
    return setDate(item, columnDate(column));
}
