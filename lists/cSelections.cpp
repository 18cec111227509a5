/*
 * Carries a grid's selection across a refill as text, not row numbers. record gathers a
 * kind-and-key entry and the bare key of each selected row, and the reselect methods compare the
 * new rows with both sets. The sets grow with each record until clear is called.
 */
#include "lists/cSelections.h"

#include "platform/grid/Grid.h"

void cSelections::clear()
{
    m_entries.clear();
    m_keys.clear();
}

bool cSelections::lookup(const QString& key) const
{
    return m_entries.contains(key);
}

QString cSelections::entryOf(const Grid& grid, int row, const QString& keyColumn)
{
    return grid.text(row, QStringLiteral("is")) + QLatin1Char('|') + grid.text(row, keyColumn);
}

void cSelections::record(const Grid& grid, const QString& keyColumn)
{
    const int n = grid.selectedCount();
    m_entries.reserve(m_entries.size() + n);
    for (int i = 0; i < n; ++i) {
        const int row = grid.selectedRow(i);
        m_entries.insert(entryOf(grid, row, keyColumn));
        m_keys.insert(grid.text(row, keyColumn));
    }
}

void cSelections::reselect(Grid& grid, const QString& keyColumn) const
{
    // List rows run through every row at every depth, parents before their children.
    const int rows = grid.rowCount();
    for (int row = 0; row < rows; ++row) {
        // Rows that were not recorded are deselected too, so a selection made by the refill does
        // not survive.
        grid.setRowSelected(row, wasSelected(grid, row, keyColumn));
    }
}

bool cSelections::wasSelected(const Grid& grid, int row, const QString& keyColumn) const
{
    const QString key = grid.text(row, keyColumn);
    // The bare key is tested first to avoid building the entry for rows that cannot match. If only
    // "Student|15" was recorded, an order row with key 15 passes the first test and fails the
    // second. The text built here must keep the form entryOf gives.
    return m_keys.contains(key) &&
           lookup(grid.text(row, QStringLiteral("is")) + QLatin1Char('|') + key);
}

void cSelections::reselectUnder(Grid& grid, const QString& keyColumn,
                                const std::vector<int>& rowIds) const
{
    for (int id : rowIds) {
        // An id whose row is gone gives a negative row and is skipped.
        if (const int row = grid.rowOfId(id); row >= 0)
            reselectFrom(grid, row, keyColumn);
    }
}

// Sets the row itself and then goes down through its children at every depth.
void cSelections::reselectFrom(Grid& grid, int row, const QString& keyColumn) const
{
    grid.setRowSelected(row, wasSelected(grid, row, keyColumn));
    const int children = grid.childCount(row);
    for (int i = 0; i < children; ++i)
        reselectFrom(grid, grid.childRow(row, i), keyColumn);
}
