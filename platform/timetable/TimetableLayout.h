// Where the week timetable's parts sit on a paint device: a header of day names, a band of
// whole-day items under it, the time axis at the left and seven day columns of minutes, seen
// from a first minute. Items that overlap in time share their column side by side.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class TimetableItems;

// A span of the week chosen on empty slots: columns 1..7 and minutes of the day; a first
// column of 0 means nothing is chosen.
struct TimeRange
{
    int firstColumn = 0;
    int lastColumn = 0;
    int startMinute = 0;
    int endMinute = 0;
    bool isEmpty() const { return firstColumn == 0; }
    bool operator==(const TimeRange&) const = default;
};

class TimetableLayout
{
public:
    static constexpr int kMinutesPerDay = 1440;
    static constexpr int kSlotMinutes = 30;

    struct Metrics
    {
        int axisWidth = 0;
        int headerHeight = 0;
        int bandRowHeight = 0;
        double slotHeight = 20; // pixels per slot of kSlotMinutes
    };

    void setArea(const QRect& area, const Metrics& metrics);
    const QRect& area() const { return m_area; }
    const Metrics& metrics() const { return m_metrics; }
    // The minute at the top of the day columns.
    void setFirstMinute(int minute) { m_firstMinute = minute; }
    int firstMinute() const { return m_firstMinute; }
    // Minutes the day columns show at once (whole slots or not).
    int visibleMinutes() const;

    // Lanes for overlapping items and rows of the whole-day band; run after the items change.
    void place(const TimetableItems& items);
    int bandRows() const { return m_bandRows; }

    int columnWidth() const;
    QRect headerRect(int column) const; // column 1..7
    QRect bandRect(int column) const;   // the column's part of the whole-day band
    QRect axisRect() const;             // beside the day columns
    QRect bodyRect() const;             // the seven day columns below the band
    QRect columnBodyRect(int column) const;
    int yOfMinute(int minute) const;
    // Null for an item off the week, or a timed item outside the visible minutes.
    QRect itemRect(int item) const;
    QRect rangeRect(int column, const TimeRange& range) const;

    // The item under a point: the last drawn (latest added) wins; 0 for none.
    int itemAt(const QPoint& point) const;
    // The column 1..7 and the start of the slot under a point of the day columns, clamped
    // into the day; false over the header, band or axis.
    bool slotAt(const QPoint& point, int& column, int& slotStart) const;
    // As slotAt, but points above or below the columns give the first or last slot.
    void nearestSlot(const QPoint& point, int& column, int& slotStart) const;

private:
    struct Placement
    {
        int column = 0; // 0: off the week
        int lane = 0;
        int lanes = 1;
        int bandRow = -1; // whole-day items only
        int startMinute = 0;
        int endMinute = 0;
    };
    int columnX(int column) const;
    int bodyTop() const;

    QRect m_area;
    Metrics m_metrics;
    int m_firstMinute = 0;
    int m_bandRows = 0;
    QList<Placement> m_placements;
};
