// Where the days of a displayed range sit: rows of weeks that begin on the first day of the
// week, under a header row of weekday names, seen through a window of whole weeks that scrolls
// over the range. Days of the first and last rows that lie outside the range are no days.
#pragma once

#include <QDate>
#include <QPoint>
#include <QRect>

class CalendarLayout
{
public:
    // How far bringIntoView scrolls: the day's week to the top row, or only as far as needed.
    enum class Placement
    {
        AtTop,
        IfNeeded
    };

    // A last day before the first gives a range of the first day alone.
    void setRange(const QDate& first, const QDate& last);
    QDate firstDay() const { return m_first; }
    QDate lastDay() const { return m_last; }
    bool contains(const QDate& day) const;
    // The nearest day of the range.
    QDate clamped(const QDate& day) const;

    void setFirstDayOfWeek(Qt::DayOfWeek day);
    Qt::DayOfWeek firstDayOfWeek() const { return m_firstDayOfWeek; }
    // 1 for the first day of the week through 7 for the last.
    static int weekdayNumber(const QDate& day, Qt::DayOfWeek firstDayOfWeek);

    int weekCount() const;              // 0 without a range
    int weekOf(const QDate& day) const; // -1 outside the range
    int columnOf(const QDate& day) const;
    QDate dayAt(int week, int column) const; // invalid outside the range

    // The area the weeks are drawn in (pixels of the paint device), the header's height at its
    // top and how many weeks the rest shows at once.
    void setArea(const QRect& area, int headerHeight, int visibleWeeks);
    // The weeks that fit a height with rows of at least minRowHeight; at least one.
    static int weeksFitting(int height, int minRowHeight);
    int visibleWeeks() const; // never more than the range has
    int firstVisibleWeek() const { return m_firstVisibleWeek; }
    void setFirstVisibleWeek(int week); // kept between 0 and lastScrollWeek()
    int lastScrollWeek() const;
    QDate firstVisibleDay() const;
    QDate lastVisibleDay() const;
    void bringIntoView(const QDate& day, Placement placement);

    QRect headerRect(int column) const;
    QRect cellRect(int visibleRow, int column) const;
    QRect dayRect(const QDate& day) const;  // null when the day is not in view
    QDate dayAt(const QPoint& point) const; // invalid over the header, outside or off-range

private:
    QDate weekStart(const QDate& day) const;
    int columnX(int column) const;
    int rowY(int visibleRow) const;

    QDate m_first;
    QDate m_last;
    Qt::DayOfWeek m_firstDayOfWeek = Qt::Sunday;
    QRect m_area;
    int m_headerHeight = 0;
    int m_visibleWeeks = 1;
    int m_firstVisibleWeek = 0;
};
