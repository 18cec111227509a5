// A row of the grid as the grid keeps it: its cells by key slot, marks, children and level.
// Internal to the grid and its widget; callers address rows by list index or row id.
#pragma once

#include "platform/grid/Grid.h"
#include "platform/grid/GridChildList.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridNodePool.h"
#include "platform/grid/GridStyle.h"

#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

struct GridCellData
{
    QVariant value; // invalid: the row has no value under this key
    // May be shared with other cells that look the same; written, it is copied first.
    std::shared_ptr<GridStyle> style;
    Qt::CheckState check = Qt::Unchecked;
    bool checkSet = false;
};

struct alignas(64) GridNode
{
    static void* operator new(std::size_t size) { return GridNodePool::allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept
    {
        GridNodePool::release(block, size);
    }

    // What every walk of the rows reads comes first, so that a step of a walk touches one
    // cache line of the row.
    GridNode* parent = nullptr;
    // Links the parent's child list keeps: the children in order, and its balanced tree; only
    // GridChildList sets them.
    GridNode* nextSibling = nullptr;
    GridNode* previousSibling = nullptr;
    GridNode* treeLeft = nullptr;
    GridNode* treeRight = nullptr;
    GridNode* treeUp = nullptr;
    int treeCount = 1;
    int treeRows = 1;
    int rows = 1; // this row and every row under it
    std::uint32_t treePriority = 0;
    int id = 0;
    bool removed = false; // out of the grid, kept only while the widget may still draw it
    bool expanded = false;
    bool selected = false;
    Grid::ChildState childState = Grid::NoChildrenToLoad;
    int filterValue = 0;

    GridChildList children;
    std::vector<GridCellData> cells; // by key slot
    std::unique_ptr<GridStyle> rowStyle;
    std::unique_ptr<GridLevel> childLevel; // made on first use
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
