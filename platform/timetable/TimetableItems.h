// The items of the week timetable and the week they lie on. Items are numbered 1..n in the
// order they were added; every item lies on a day of the shown week, Sunday to Saturday.
#pragma once

#include "platform/timetable/TimetableItem.h"

#include <QList>
#include <functional>

class TimetableItems
{
public:
    TimetableItems();

    // Any date shows the Sunday-to-Saturday week that holds it; a new week starts without
    // items, since every item lies on a shown day.
    void setFirstShownDate(const QDate& date);
    QDate firstShownDate() const { return m_sunday; }
    // The date of column 1 (Sunday) through 7 (Saturday); invalid for another column.
    QDate columnDate(int column) const;
    // 1..7, or 0 when the date is not in the shown week.
    int columnOf(const QDate& date) const;

    void clear();
    // The new item's number, or 0 when the date is not in the shown week; the end minute is
    // kept no earlier than the start.
    int add(int startMinute, int endMinute, const QDate& date, const QString& text);
    int count() const { return int(m_items.size()); }
    bool contains(int item) const { return item >= 1 && item <= count(); }

    // An item by number; an empty item for a number that is not one.
    const TimetableItem& at(int item) const;
    // Changes an item; false (and nothing changed) for a number that is not one. Setting a date
    // or column off the shown week is refused in the same way.
    bool edit(int item, const std::function<void(TimetableItem&)>& change);
    bool setDate(int item, const QDate& date);
    bool setColumn(int item, int column);
    int column(int item) const { return columnOf(at(item).date); }

    const QList<TimetableItem>& all() const { return m_items; }

private:
    QDate m_sunday;
    QList<TimetableItem> m_items;
};
