/*
 * Carries the expanded rows of a grid across a refill by their key text. A caller records before
 * the refill and resets afterwards on the same object; each recording first clears the earlier
 * keys. Ordinary grids are expanded or collapsed directly, while lazily filled ones, except in the
 * deep reset, go through their window, which fills the child rows. Keys are matched without regard
 * to level or parent, so rows that share a key are treated alike.
 */
#include "lists/ui/ExpandedList.h"

#include "core/Log.h"
#include "core/ui/ListWindows.h"
#include "core/ui/WindowKind.h"
#include "lists/RoutinesGrid.h"
#include "platform/base/Error.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"

void ExpandedList::clear()
{
    m_keys.clear();
    m_lookup.clear();
}

// The list keeps order and repeats while the set drops repeats: adding "A" twice gives a count()
// of 2 but a keySet() of one key.
void ExpandedList::add(const QString& key)
{
    m_keys.append(key);
    m_lookup.insert(key);
}

bool ExpandedList::lookup(const QString& key) const
{
    return m_lookup.contains(key);
}

// A collapsed row ends the descent, so expanded rows beneath it are not recorded: with A open over
// B (open) and C (closed, over an open D), a deep recording holds A and B.
void ExpandedList::recordExpanded(const Grid& grid, int row, const QString& keyColumn, bool deep)
{
    if (!grid.isExpanded(row))
        return;
    add(grid.text(row, keyColumn));
    if (!deep)
        return;
    const int children = grid.childCount(row);
    for (int i = 0; i < children; ++i)
        recordExpanded(grid, grid.childRow(row, i), keyColumn, true);
}

void ExpandedList::recordListState(const Grid& grid, int& currentRow, const QString& keyColumn)
{
    clear();
    for (int i = 0; i < grid.topRowCount(); ++i)
        recordExpanded(grid, grid.topRow(i), keyColumn, false);
    currentRow = Routines::anyexpanded(grid) ? grid.currentRow() : -1;
}

void ExpandedList::recordListStateDeep(const Grid& grid, int& currentRow, const QString& keyColumn)
{
    clear();
    for (int i = 0; i < grid.topRowCount(); ++i)
        recordExpanded(grid, grid.topRow(i), keyColumn, true);
    currentRow = Routines::anyexpanded(grid) ? grid.currentRow() : -1;
}

bool ExpandedList::isLazilyFilled(const Grid& grid)
{
    return WindowKinds::traitsOf(GridView::viewOf(grid)).lazyFill;
}

void ExpandedList::resetRow(Grid& grid, int row, const QString& keyColumn, bool lazy,
                            ExpandingList* window)
{
    // The lazy branch only expands: rows without a recorded key stay as they are, and without a
    // window nothing happens. The other branch also collapses each row that has no recorded key or
    // nothing to show.
    if (lazy) {
        if (window && lookup(grid.text(row, keyColumn)) &&
            (grid.childState(row) == Grid::ChildrenToLoad || grid.childCount(row) > 0))
            window->expandchild(row);
    } else {
        grid.setExpanded(row, !m_lookup.isEmpty() && lookup(grid.text(row, keyColumn)) &&
                                  (grid.hasChildrenToShow(row) || grid.childCount(row) > 0));
    }
}

void ExpandedList::resetListState(Grid& grid, int currentRow, const QString& keyColumn)
{
    const bool lazy = isLazilyFilled(grid);
    auto* window = lazy ? qobject_cast<ExpandingList*>(GridView::viewOf(grid)->window()) : nullptr;
    // expandchild adds rows, so each top row's list row is taken afresh. With none recorded, a
    // lazily filled list need not read any row's key.
    for (int i = 0; !(lazy && m_lookup.isEmpty()) && i < grid.topRowCount(); ++i)
        resetRow(grid, grid.topRow(i), keyColumn, lazy, window);
    restoreCurrentRow(grid, currentRow);
}

void ExpandedList::resetListStateOf(Grid& grid, int currentRow, const QString& keyColumn,
                                    const std::vector<int>& rowIds)
{
    resetRows(grid, rowIds, keyColumn);
    restoreCurrentRow(grid, currentRow);
}

void ExpandedList::resetDeep(Grid& grid, int row, const QString& keyColumn)
{
    const int children = grid.childCount(row);
    grid.setExpanded(row, lookup(grid.text(row, keyColumn)) &&
                              (children > 0 || grid.hasChildrenToShow(row)));
    // Children are visited even when this row has just been collapsed, so the levels below it get
    // their state too.
    for (int i = 0; i < children; ++i)
        resetDeep(grid, grid.childRow(row, i), keyColumn);
}

void ExpandedList::resetListStateDeep(Grid& grid, int currentRow, const QString& keyColumn)
{
    for (int i = 0; i < grid.topRowCount(); ++i)
        resetDeep(grid, grid.topRow(i), keyColumn);
    restoreCurrentRow(grid, currentRow);
}

void ExpandedList::recordRows(const Grid& grid, const std::vector<int>& rowIds,
                              const QString& keyColumn)
{
    clear();
    for (int id : rowIds) {
        if (const int row = grid.rowOfId(id); row >= 0)
            recordExpanded(grid, row, keyColumn, false);
    }
}

void ExpandedList::resetRows(Grid& grid, const std::vector<int>& rowIds, const QString& keyColumn)
{
    const bool lazy = isLazilyFilled(grid);
    // An empty record ends only the lazy case; in an ordinary grid the loop still runs and
    // collapses the given rows.
    if (lazy && m_lookup.isEmpty())
        return;
    auto* window = lazy ? qobject_cast<ExpandingList*>(GridView::viewOf(grid)->window()) : nullptr;
    // Row ids, because expanding a row adds the rows under it.
    for (int id : rowIds) {
        if (const int row = grid.rowOfId(id); row >= 0)
            resetRow(grid, row, keyColumn, lazy, window);
    }
}

void ExpandedList::restoreCurrentRow(Grid& grid, int currentRow)
{
    // Passes over -1, which the list recordings give when no row was expanded, and row 0 as well.
    if (currentRow <= 0)
        return;
    try {
        grid.setCurrentRow(currentRow);
    } catch (const talvora::Error& e) {
        // The list may have fewer rows than before.
        qCInfo(lcErrors).noquote() << "current row not restored:" << e.message();
    }
}
