// A row of the grid as the grid keeps it: its cells by key slot, marks, children and level.
// Internal to the grid and its widget; callers address rows by list index or row id.
#pragma once

#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"

#include <QVariant>
#include <memory>
#include <vector>

struct GridCellData
{
    QVariant value; // invalid: the row has no value under this key
    std::unique_ptr<GridStyle> style;
    qint8 check = 0;
    bool checkSet = false;
};

struct GridNode
{
    GridNode* parent = nullptr;
    std::vector<std::unique_ptr<GridNode>> children;
    std::vector<GridCellData> cells; // by key slot
    std::unique_ptr<GridStyle> rowStyle;
    std::unique_ptr<GridLevel> childLevel; // made on first use
    int id = 0;
    int filterValue = 0;
    int childState = 0;
    int indexInParent = 0;
    int flatIndex = -1; // list row index; -1 once removed
    bool expanded = false;
    bool selected = false;
    // Set on the header row the widget shows above the rows of a child level with columns of
    // its own; such a node is no row of the grid.
    const GridLevel* headerOf = nullptr;

    // What the widget shows, rebuilt only when the grid is next drawn, so that the widget
    // never sees a half-made change.
    std::vector<GridNode*> viewChildren;
    GridNode* viewParent = nullptr;
    int viewRow = -1;

    GridCellData* cellAt(int slot)
    {
        return slot >= 0 && slot < int(cells.size()) ? &cells[size_t(slot)] : nullptr;
    }
    const GridCellData* cellAt(int slot) const
    {
        return slot >= 0 && slot < int(cells.size()) ? &cells[size_t(slot)] : nullptr;
    }
    GridCellData& cellFor(int slot)
    {
        if (slot >= int(cells.size()))
            cells.resize(size_t(slot) + 1);
        return cells[size_t(slot)];
    }
    int depth() const
    {
        int d = -1;
        for (const GridNode* n = parent; n; n = n->parent)
            ++d;
        return d;
    }
};
