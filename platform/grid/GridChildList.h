// The children of a grid row, in order, kept as a balanced tree that also sums the rows under
// each child. Inserting, removing, finding a child by position and turning a list row into a
// child and back take time in the logarithm of the number of children, so edits in the middle
// of a long list cost as little as edits at its end. The children are also linked in order, so
// that a walk from one child to the next is one step.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

struct GridNode;

class GridChildList
{
public:
    GridChildList() = default;
    GridChildList(const GridChildList&) = delete;
    GridChildList& operator=(const GridChildList&) = delete;
    ~GridChildList();

    int size() const;
    bool empty() const { return m_top == nullptr; }
    int totalRows() const; // the children and every row under them

    GridNode* at(int index) const; // null outside 0..size-1
    int indexOf(const GridNode* child) const;
    int rowsBefore(const GridNode* child) const; // rows of the earlier children and under them
    // The child whose rows hold `offset` (0 for the first child), and the offset within them.
    GridNode* childAtRow(int offset, int* within) const;

    void append(std::unique_ptr<GridNode> child);
    // The child put at `index` (0..size), the children from there on after it.
    void insertAt(int index, std::unique_ptr<GridNode> child);
    std::unique_ptr<GridNode> take(GridNode* child);
    std::vector<std::unique_ptr<GridNode>> takeAll();
    void assign(std::vector<std::unique_ptr<GridNode>> children);
    // A child's row count changed by delta: the sums above it follow.
    void rowsChanged(GridNode* child, int delta);

    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = GridNode*;
        using difference_type = std::ptrdiff_t;
        using pointer = GridNode* const*;
        using reference = GridNode* const&;

        explicit Iterator(GridNode* node = nullptr) : m_node(node) {}
        GridNode* operator*() const { return m_node; }
        Iterator& operator++();
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_node == other.m_node; }

    private:
        GridNode* m_node;
    };
    Iterator begin() const { return Iterator(m_first); }
    Iterator end() const { return Iterator(); }
    GridNode* first() const { return m_first; }
    static GridNode* nextSibling(const GridNode* child);

private:
    void link(GridNode* child); // after the last child

    GridNode* m_top = nullptr;
    GridNode* m_first = nullptr;
    GridNode* m_last = nullptr;
};
