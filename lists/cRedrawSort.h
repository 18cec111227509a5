// Freezes a grid for the time of a refill: hourglass pointer, no drawing, no sorting; and
// afterwards the same sorting, scroll positions, selected rows and current row.
#pragma once

#include "platform/grid/GridLevel.h"

#include <QPointer>
#include <vector>

class Grid;

class cRedrawSort
{
public:
    cRedrawSort() = default;
    ~cRedrawSort(); // enables the grid when enable() was not reached
    cRedrawSort(const cRedrawSort&) = delete;
    cRedrawSort& operator=(const cRedrawSort&) = delete;

    // Every step ignores what the grid refuses.
    void storedisable(Grid& grid);
    // Restores what storedisable kept. Rows are found again by their row ids: a row removed
    // meanwhile is skipped. When none of the rows selected before is left (the refill made
    // new rows), the selection and current row the refill set up stay as they are. A second
    // call does nothing.
    void enable();
    // The same after a refill that wrote only the rows with these ids: they are put in their
    // places and the rest of the list is not sorted again.
    void enable(const std::vector<int>& writtenIds);

private:
    void restore(const std::vector<int>* writtenIds);

    QPointer<Grid> m_grid;
    GridLevel* m_level = nullptr;
    bool m_cursorSet = false;
    GridLevel::Sorting m_sorting = GridLevel::SortingNone;
    std::vector<int> m_selectedIds;
    int m_currentId = 0;
    int m_scrollA = 0;
    int m_scrollB = 0;
};
