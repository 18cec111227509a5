// The rows of a grid by their ids. Ids are handed out in ascending order and never again, so a
// table indexed from the oldest id still in use finds a row with one read, and reads of rows in
// order touch neighbouring entries, where a hash would scatter them over its whole table.
#pragma once

#include <cstddef>
#include <vector>

struct GridNode;

class GridRowIds
{
public:
    int add(GridNode* node); // the row's new id
    void remove(int id);
    GridNode* find(int id) const; // null for an id no row holds

private:
    void dropLeadingGaps();

    std::vector<GridNode*> m_nodes; // by id, from m_first on; null where a row went
    int m_first = 1;
    int m_next = 1;
    std::size_t m_live = 0;
    std::size_t m_removedSinceCheck = 0;
};
