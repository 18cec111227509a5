// Stable multi-key sorting of the rows of one level. Keys compare by the values' kind (numbers
// and dates as numbers, text without regard to case) or as numbers. A row without a value under
// a key compares equal to every other such row and below every row that has one, so it sorts
// first going up and last going down; the order stays a true order, and the sort stays stable.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct GridNode;

struct GridSortKey
{
    QString key;
    int slot = -1;              // the key's cell slot; -1 when no row has it
    std::vector<int> partSlots; // for "firstname,lastname": used when a row lacks the whole key
    bool descending = false;
    bool numeric = false;
};

// Returns whether the order changed.
bool sortGridNodes(std::vector<std::unique_ptr<GridNode>>& nodes,
                   const std::vector<GridSortKey>& keys);

// The same order when only some nodes can be out of it: the others (`staying`, `stayingCount`
// of them, in the order a sort left them) stay, and each moved node (given with the position it
// had among all, ascending) gets the position it takes among all, as a stable sort of the whole
// would place it. A few comparisons each, so that a few rows written again in a long list cost
// what they are, not the list.
std::vector<int> placeGridNodes(const std::vector<const GridNode*>& moved,
                                const std::vector<int>& movedAt, int stayingCount,
                                const std::function<const GridNode*(int)>& staying,
                                const std::vector<GridSortKey>& keys);
