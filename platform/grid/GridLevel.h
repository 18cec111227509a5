// A level of the grid: the rows under one parent (or the top rows), with the columns they show,
// their sorting and their look. One further level holds the settings of all levels: a level
// without columns or sorting of its own takes them from it.
#pragma once

#include "platform/grid/GridColumn.h"
#include "platform/grid/GridStyle.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class Grid;
class GridCell;
struct GridNode;

class GridLevel
{
public:
    // None: no sorting set here; Off: rows stay as they stand; On: rows keep sorted.
    enum Sorting
    {
        SortingNone,
        SortingOn,
        SortingOff
    };
    enum Compare
    {
        CompareByValue, // numbers and dates as numbers, text without regard to case
        CompareNumeric
    };
    enum SortOrder
    {
        Ascending,
        Descending
    };

    GridLevel(Grid* grid, GridNode* owner);
    GridLevel(const GridLevel&) = delete;
    GridLevel& operator=(const GridLevel&) = delete;
    ~GridLevel();

    Grid& grid() const { return *m_grid; }
    // -1 for the settings of all levels, 0 for the top rows, d + 1 for the children
    // of a row at depth d.
    int number() const;
    bool isAllLevels() const { return m_owner == nullptr; }

    // --- Columns. Column 0 is the leading column that holds a row's text. -------------------
    int columnCount() const;
    void setColumnCount(int count); // gives the level columns of its own
    bool hasOwnColumns() const { return m_ownColumns; }
    // A missing column raises GridError. A level without columns of its own answers with the
    // columns it shows.
    GridColumn& column(int index);
    GridColumn& column(const QString& key);
    const GridColumn& column(int index) const;
    int columnIndex(const QString& key) const; // -1 when no column has the key
    void setColumnWidth(int column, double twips);

    // --- Cells: item 0 is the header row, items 1.. the rows of this level in order. --------
    GridCell cell(int item, int column);
    GridCell cell(int item, const QString& key);
    GridCell headerCell(int column);
    int itemOfRow(int row) const;  // the row's item number here; raises when not here
    int rowOfItem(int item) const; // the list row of an item (1..itemCount)
    int itemCount() const;
    int addRow(const QString& text); // a new row at the end of this level

    // --- Sorting. Positions count from 0; settings not made here come from all levels. ------
    Sorting sorting() const;
    // Turning sorting on sorts the rows at once; off keeps them as they stand.
    void setSorting(Sorting sorting);
    int sortKeyCount() const;
    QString sortKey(int position) const;
    void setSortKey(int position, const QString& key);
    SortOrder sortOrder(int position) const;
    void setSortOrder(int position, SortOrder order);
    Compare sortCompare(int position) const;
    void setSortCompare(int position, Compare compare);
    void clearSortKeys();
    bool hasOwnSorting() const { return m_sorting.has_value() || !m_sortKeys.empty(); }

    // --- Look. -----------------------------------------------------------------------------
    GridStyle& style(); // the level's rows
    const GridStyle& style() const { return m_style; }
    GridStyle& headerRowStyle(); // the header row
    const GridStyle& headerRowStyle() const { return m_headerRowStyle; }

    // Internal: the level whose columns this level shows, and change notices from columns.
    GridNode* headerNode(); // the header row shown above this level's rows
    const GridLevel& columnsOwner() const;
    GridLevel& columnsOwner();
    void columnChanged(bool keyChanged);
    int columnSlot(int index) const;
    int columnOfSlot(int slot) const; // -1 when no column shows the slot

private:
    friend class Grid;

    struct SortKey
    {
        QString key;
        SortOrder order = Ascending;
        Compare compare = CompareByValue;
    };
    const GridLevel& sortOwner() const; // the level whose keys apply here
    SortKey& sortKeyAt(int position);
    void sortingChanged();
    GridNode* nodeOfItem(int item) const;

    Grid* m_grid;
    GridNode* m_owner; // null for the settings of all levels
    std::vector<std::unique_ptr<GridColumn>> m_columns;
    bool m_ownColumns = false;
    std::optional<Sorting> m_sorting;
    std::vector<SortKey> m_sortKeys;
    GridStyle m_style;
    GridStyle m_headerRowStyle;
    std::unique_ptr<GridNode> m_headerNode;
};
