// A row of the grid as the grid keeps it: its cells by key slot, marks, children and level.
// Internal to the grid and its widget; callers address rows by list index or row id.
#pragma once

#include "platform/grid/GridChildList.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"

#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

struct GridCellData
{
    QVariant value; // invalid: the row has no value under this key
    std::unique_ptr<GridStyle> style;
    Qt::CheckState check = Qt::Unchecked;
    bool checkSet = false;
};

struct GridNode
{
    GridNode* parent = nullptr;
    GridChildList children;
    std::vector<GridCellData> cells; // by key slot
    std::unique_ptr<GridStyle> rowStyle;
    std::unique_ptr<GridLevel> childLevel; // made on first use
    int id = 0;
    int filterValue = 0;
    int childState = 0;
    int rows = 1;         // this row and every row under it
    bool removed = false; // out of the grid, kept only while the widget may still draw it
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

    // Links of the balanced tree the parent's child list keeps; only GridChildList uses them.
    GridNode* treeLeft = nullptr;
    GridNode* treeRight = nullptr;
    GridNode* treeUp = nullptr;
    std::uint32_t treePriority = 0;
    int treeCount = 1;
    int treeRows = 1;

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
