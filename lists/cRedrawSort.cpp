/*
 * Keeps a grid still while its rows are refilled and then puts the user's view back. storedisable
 * notes the sorting, selection, current row and scroll positions before a refill, and both enable
 * calls and the destructor end in restore. Selected and current rows are kept as row ids, because
 * row numbers change when rows are removed or sorted. The grid is held through a QPointer, so one
 * destroyed in the meantime is left alone.
 */
#include "lists/cRedrawSort.h"

#include "core/Log.h"
#include "platform/base/Error.h"
#include "platform/grid/Grid.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// Each step gets its own call, so one that the grid refuses is logged and the steps after it still
// run.
template <typename Step> void ignoringErrors(Step step)
{
    // Runs from the destructor too, so nothing may leave it.
    try {
        step();
    } catch (const talvora::Error& e) {
        qCInfo(lcErrors).noquote() << "list redraw not restored:" << e.message();
    } catch (...) {
        qCWarning(lcErrors) << "list redraw not restored: unexpected error";
    }
}

} // namespace

cRedrawSort::~cRedrawSort()
{
    // A refill that ends early (an error) must not leave the hourglass behind, nor a list
    // that neither draws nor sorts.
    restore(nullptr);
}

void cRedrawSort::storedisable(Grid& grid)
{
    // The override cursor is a stack in Qt; the flag pushes it once per freeze, so the single pop
    // in restore is enough.
    if (!m_cursorSet) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_cursorSet = true;
    }
    m_grid = &grid;
    ignoringErrors(
        [&] { m_level = grid.sortingKeptOnTopLevel() ? &grid.topLevel() : &grid.allLevels(); });
    // The sorting must be read before it is switched off below, or restore would bring back
    // SortingNone.
    ignoringErrors([&] {
        if (m_level)
            m_sorting = m_level->sorting();
    });
    ignoringErrors([&] { grid.setRedraw(false); });
    ignoringErrors([&] {
        if (m_level)
            m_level->setSorting(GridLevel::SortingNone);
    });
    m_selectedIds.clear();
    ignoringErrors([&] {
        const int n = grid.selectedCount();
        m_selectedIds.reserve(size_t(qMax(n, 0)));
        for (int i = 0; i < n; ++i)
            m_selectedIds.push_back(grid.rowId(grid.selectedRow(i)));
    });
    // Zero stands for no current row, and restore then leaves the current row alone.
    m_currentId = 0;
    ignoringErrors([&] {
        if (grid.currentRow() >= 0)
            m_currentId = grid.rowId(grid.currentRow());
    });
    // Both positions are kept whether or not a row is expanded: B is the sideways position,
    // which a refill has no reason to lose.
    ignoringErrors([&] {
        m_scrollA = grid.scrollPositionA();
        m_scrollB = grid.scrollPositionB();
    });
}

void cRedrawSort::enable()
{
    restore(nullptr);
}

void cRedrawSort::enable(const std::vector<int>& writtenIds)
{
    restore(&writtenIds);
}

void cRedrawSort::restore(const std::vector<int>* writtenIds)
{
    // The pointer is put back before the grid is looked at, so the hourglass goes even when the
    // grid no longer exists.
    if (m_cursorSet) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    Grid* grid = m_grid.data();
    if (!grid)
        return;
    // Sorting comes back before the ids are turned into row numbers, as placing rows in order can
    // change those numbers.
    ignoringErrors([&] {
        if (m_level && writtenIds && m_sorting == GridLevel::SortingOn)
            grid->resumeSorting(*m_level, *writtenIds);
        else if (m_level)
            m_level->setSorting(m_sorting);
    });
    ignoringErrors([&] {
        if (m_scrollB > -1)
            grid->setScrollPositionB(m_scrollB);
    });
    ignoringErrors([&] {
        if (m_scrollA > 0)
            grid->setScrollPositionA(m_scrollA);
    });
    // The rows are gathered before the selection is cleared, so a refill that replaced them all
    // keeps its own selection. If nothing was selected before, the selection is cleared. With ids
    // 4, 7 and 9 kept and 7 removed, the rows of 4 and 9 are selected.
    ignoringErrors([&] {
        std::vector<int> rows;
        rows.reserve(m_selectedIds.size());
        for (int id : m_selectedIds) {
            const int row = grid->rowOfId(id);
            if (row >= 0)
                rows.push_back(row);
        }
        if (rows.empty() && !m_selectedIds.empty())
            return;
        grid->clearSelection();
        for (int row : rows)
            grid->setRowSelected(row, true);
    });
    ignoringErrors([&] {
        const int row = m_currentId ? grid->rowOfId(m_currentId) : -1;
        if (row >= 0)
            grid->setCurrentRow(row);
    });
    // Drawing is switched on last, so the steps above are not painted one by one.
    ignoringErrors([&] { grid->setRedraw(true); });
    // Forgetting the grid makes a later enable, or the destructor, stop at the null test.
    m_grid.clear();
}
