/*
 * Owns the bar's intervals in a vector kept in start order, which is what makes an index
 * meaningful. Inserting finds its place by a linear search, and a changed start is handled by
 * taking the interval out and inserting it again. The order is not watched: whoever edits a start
 * through a pointer from at() must call Resort afterwards. Overlaps are reported by FindConflict
 * but not refused on insertion.
 */
#include "controls/spanbar/SpanbarIntervalList.h"

#include <algorithm>

SpanbarIntervalList::SpanbarIntervalList() = default;
SpanbarIntervalList::~SpanbarIntervalList() = default;

CSpanbarInterval* SpanbarIntervalList::at(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_items[size_t(index)].get();
}

int SpanbarIntervalList::indexOf(const CSpanbarInterval* interval) const
{
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [&](const auto& item) { return item.get() == interval; });
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

// The interval must not be null, since its start is read during the search. One with an equal
// start goes in front of those already there.
int SpanbarIntervalList::InsertSorted(std::unique_ptr<CSpanbarInterval> interval)
{
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [&](const auto& item) { return item->start >= interval->start; });
    const auto inserted = m_items.insert(it, std::move(interval));
    return int(inserted - m_items.begin());
}

int SpanbarIntervalList::Resort(CSpanbarInterval* interval)
{
    std::unique_ptr<CSpanbarInterval> owned = take(interval);
    return owned ? InsertSorted(std::move(owned)) : -1;
}

SpanbarIntervalList::Conflict SpanbarIntervalList::FindConflict(const CSpanbarInterval& x) const
{
    for (const auto& item : m_items) {
        const CSpanbarInterval& r = *item;
        // Ends are exclusive: 9:00-10:00 and 10:00-11:00 do not conflict. The address test lets an
        // interval already in the list be checked against the others.
        if (&r == &x || x.end <= r.start || r.end <= x.start)
            continue;
        ConflictKind kind = Overlaps;
        if ((x.start > r.start && x.end < r.end) || (r.start > x.start && r.end < x.end))
            kind = Overlaps;
        else if (x.end > r.start && x.start < r.start)
            kind = EndRunsInto;
        else if (x.start < r.end && x.end > r.end)
            kind = StartRunsInto;
        // What is left shares a start or an end with r (or equals it): an overlap all the same,
        // which no clamp to one edge can mend.
        return {kind, item.get()};
    }
    return {};
}

std::unique_ptr<CSpanbarInterval> SpanbarIntervalList::take(CSpanbarInterval* interval)
{
    const int index = indexOf(interval);
    if (index < 0)
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the interval.
    std::unique_ptr<CSpanbarInterval> owned = std::move(m_items[size_t(index)]);
    m_items.erase(m_items.begin() + index);
    return owned;
}

void SpanbarIntervalList::clear()
{
    m_items.clear();
}
