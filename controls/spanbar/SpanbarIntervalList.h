// The bar's intervals in start order, each owned by the list, and the overlap rule that keeps
// them apart. An interval's index is its place in the list.
#pragma once

#include "controls/spanbar/CSpanbarInterval.h"
#include "controls/spanbar/SpanbarExport.h"

#include <memory>
#include <vector>

class SPANBAR_EXPORT SpanbarIntervalList
{
public:
    enum ConflictKind
    {
        NoConflict = 0,
        // One lies inside the other, or they share a bound: the change cannot be mended.
        Overlaps = 1,
        // The end of the interval runs into the other one.
        EndRunsInto = 2,
        // The start of the interval runs into the other one.
        StartRunsInto = 3,
    };
    struct Conflict
    {
        ConflictKind kind = NoConflict;
        CSpanbarInterval* other = nullptr;
    };

    SpanbarIntervalList();
    ~SpanbarIntervalList();
    SpanbarIntervalList(const SpanbarIntervalList&) = delete;
    SpanbarIntervalList& operator=(const SpanbarIntervalList&) = delete;

    int count() const { return int(m_items.size()); }
    CSpanbarInterval* at(int index) const;
    // -1 when the interval is not in the list.
    int indexOf(const CSpanbarInterval* interval) const;

    // Inserts before the first interval that starts at or after it; returns its index.
    int InsertSorted(std::unique_ptr<CSpanbarInterval> interval);
    // Takes the interval out and inserts it again after its times changed; returns its index.
    int Resort(CSpanbarInterval* interval);
    // The first other interval that overlaps it (touching is no overlap), with the kind.
    Conflict FindConflict(const CSpanbarInterval& interval) const;
    std::unique_ptr<CSpanbarInterval> take(CSpanbarInterval* interval);
    void clear();

private:
    std::vector<std::unique_ptr<CSpanbarInterval>> m_items;
};
