/*
 * Turns a rectangle, a set of metrics and the items into pixel rectangles, and turns points back
 * into items and slots. The rectangles are worked out afresh on each call from the area, the
 * metrics, the first minute and the band's row count. place supplies that row count along with
 * each item's column and lane, so it has to run before the body's geometry is read. Scrolling
 * changes only the first minute and needs no new placement.
 */
#include "platform/timetable/TimetableLayout.h"

#include "platform/timetable/TimetableItems.h"

#include <algorithm>
#include <cmath>

void TimetableLayout::setArea(const QRect& area, const Metrics& metrics)
{
    m_area = area;
    m_metrics = metrics;
}

int TimetableLayout::visibleMinutes() const
{
    if (m_metrics.slotHeight <= 0)
        return kMinutesPerDay;
    // A body 400 pixels high with slots of 20 pixels shows 400 * 30 / 20 = 600 minutes. The body's
    // height depends on the band rows, so place comes first.
    return int(std::floor(bodyRect().height() * kSlotMinutes / m_metrics.slotHeight));
}

void TimetableLayout::place(const TimetableItems& items)
{
    m_placements.clear();
    m_placements.resize(items.count());
    int bandRows[8] = {};
    // Timed items per column, in start order, gathered into clusters of items that overlap.
    QList<int> timed[8];
    for (int number = 1; number <= items.count(); ++number) {
        const TimetableItem& item = items.at(number);
        Placement& place = m_placements[number - 1];
        place.column = items.columnOf(item.date);
        place.startMinute = item.startMinute;
        // An item of no length counts as one minute long, so it still takes up a lane against
        // others that start with it.
        place.endMinute = std::max(item.endMinute, item.startMinute + 1);
        // Entry 0 of both arrays therefore stays unused, and itemRect gives such an item no
        // rectangle.
        if (place.column == 0)
            continue;
        if (item.wholeDay)
            place.bandRow = bandRows[place.column]++;
        else
            timed[place.column].append(number);
    }
    m_bandRows = *std::max_element(std::begin(bandRows), std::end(bandRows));

    for (QList<int>& column : timed) {
        // Lanes are handed out in start order. The stable sort lets the earlier added of two items
        // with the same start take its lane first.
        std::stable_sort(column.begin(), column.end(), [this](int a, int b) {
            return m_placements[a - 1].startMinute < m_placements[b - 1].startMinute;
        });
        QList<int> cluster;
        QList<int> laneEnds;
        int clusterEnd = -1;
        // The number of lanes is known only when a cluster is complete, so it is written back to
        // all its items here.
        const auto closeCluster = [&] {
            for (int number : cluster)
                m_placements[number - 1].lanes = int(laneEnds.size());
            cluster.clear();
            laneEnds.clear();
        };
        for (int number : column) {
            Placement& place = m_placements[number - 1];
            if (place.startMinute >= clusterEnd)
                closeCluster();
            // The first lane whose last item has ended is used again. With 540-600, 570-630 and
            // 600-660, the second item opens lane 1 and the third returns to lane 0; it starts
            // before 630, so all three are one cluster of two lanes.
            const auto free = std::find_if(laneEnds.begin(), laneEnds.end(),
                                           [&](int end) { return end <= place.startMinute; });
            if (free == laneEnds.end()) {
                place.lane = int(laneEnds.size());
                laneEnds.append(place.endMinute);
            } else {
                place.lane = int(free - laneEnds.begin());
                *free = place.endMinute;
            }
            cluster.append(number);
            clusterEnd = std::max(clusterEnd, place.endMinute);
        }
        closeCluster();
    }
}

int TimetableLayout::columnWidth() const
{
    // Whole pixels only: 710 pixels make columns of 101 and leave 3 over at the right. At least 1,
    // since nearestSlot divides by it.
    return std::max(1, (m_area.width() - m_metrics.axisWidth) / 7);
}

int TimetableLayout::columnX(int column) const
{
    return m_area.left() + m_metrics.axisWidth + (column - 1) * columnWidth();
}

int TimetableLayout::bodyTop() const
{
    // Each row of whole-day items pushes the day columns down.
    return m_area.top() + m_metrics.headerHeight + m_bandRows * m_metrics.bandRowHeight;
}

QRect TimetableLayout::headerRect(int column) const
{
    return QRect(columnX(column), m_area.top(), columnWidth(), m_metrics.headerHeight);
}

QRect TimetableLayout::bandRect(int column) const
{
    return QRect(columnX(column), m_area.top() + m_metrics.headerHeight, columnWidth(),
                 m_bandRows * m_metrics.bandRowHeight);
}

QRect TimetableLayout::axisRect() const
{
    return QRect(m_area.left(), bodyTop(), m_metrics.axisWidth, m_area.bottom() + 1 - bodyTop());
}

QRect TimetableLayout::bodyRect() const
{
    return QRect(columnX(1), bodyTop(), columnWidth() * 7, m_area.bottom() + 1 - bodyTop());
}

QRect TimetableLayout::columnBodyRect(int column) const
{
    const QRect body = bodyRect();
    return QRect(columnX(column), body.top(), columnWidth(), body.height());
}

int TimetableLayout::yOfMinute(int minute) const
{
    // Not clamped: a minute before the first visible one lies above the body, and callers clip or
    // skip it.
    return bodyTop() +
           int(std::lround((minute - m_firstMinute) * m_metrics.slotHeight / kSlotMinutes));
}

QRect TimetableLayout::itemRect(int item) const
{
    if (item < 1 || item > m_placements.size())
        return {};
    const Placement& place = m_placements.at(item - 1);
    if (place.column == 0)
        return {};
    if (place.bandRow >= 0) {
        const QRect band = bandRect(place.column);
        return QRect(band.left() + 1, band.top() + place.bandRow * m_metrics.bandRowHeight,
                     band.width() - 2, m_metrics.bandRowHeight - 1);
    }
    const int width = columnWidth() - 3;
    // Multiplying before dividing makes neighbouring lanes share an edge: a width of 100 in three
    // lanes splits at 33 and 66, and the last lane takes the odd pixel.
    const int left = columnX(place.column) + 1 + width * place.lane / place.lanes;
    const int right = columnX(place.column) + 1 + width * (place.lane + 1) / place.lanes;
    const QRect rect(QPoint(left, yOfMinute(place.startMinute)),
                     QPoint(right - 1, yOfMinute(place.endMinute) - 1));
    return rect.intersects(bodyRect()) ? rect : QRect();
}

QRect TimetableLayout::rangeRect(int column, const TimeRange& range) const
{
    if (range.isEmpty() || column < range.firstColumn || column > range.lastColumn)
        return {};
    const QRect body = columnBodyRect(column);
    // A range over several days runs to midnight in its first column, fills the ones between and
    // starts at midnight in its last.
    const int top = column == range.firstColumn ? yOfMinute(range.startMinute) : yOfMinute(0);
    const int bottom =
        column == range.lastColumn ? yOfMinute(range.endMinute) : yOfMinute(kMinutesPerDay);
    return QRect(QPoint(body.left(), top), QPoint(body.right(), bottom - 1)).intersected(body);
}

int TimetableLayout::itemAt(const QPoint& point) const
{
    for (int item = int(m_placements.size()); item >= 1; --item) {
        const QRect rect = itemRect(item);
        // Timed items are only seen below the band, where they are drawn.
        if (rect.contains(point) &&
            (m_placements.at(item - 1).bandRow >= 0 || bodyRect().contains(point)))
            return item;
    }
    return 0;
}

bool TimetableLayout::slotAt(const QPoint& point, int& column, int& slotStart) const
{
    if (!bodyRect().contains(point))
        return false;
    nearestSlot(point, column, slotStart);
    return true;
}

void TimetableLayout::nearestSlot(const QPoint& point, int& column, int& slotStart) const
{
    // The clamp brings points over the axis to column 1 and those past the right edge to column 7.
    column = std::clamp((point.x() - columnX(1)) / columnWidth() + 1, 1, 7);
    const double minute =
        m_firstMinute + (point.y() - bodyTop()) * kSlotMinutes / m_metrics.slotHeight;
    // Rounds down to the slot's start: with 480 at the top and slots of 20 pixels, 50 pixels down
    // is minute 555, in the slot from 540.
    const int slot = int(std::floor(minute / kSlotMinutes)) * kSlotMinutes;
    // The last slot starts at 1410, so a slot's end never passes midnight.
    slotStart = std::clamp(slot, 0, kMinutesPerDay - kSlotMinutes);
}
