/*
 * A binary tree with heap-ordered random priorities, threaded with a sibling list: in-order
 * position is the child order, and each node carries the count and row sum of its subtree. Lookups
 * by index or row descend from m_top, while indexOf and rowsBefore climb through treeUp. An edit
 * has to keep three things in step: the tree links, the sums up to the top, and the sibling links
 * with m_first and m_last. The list owns its nodes through raw pointers, released from unique_ptr
 * on entry and wrapped again in take and takeAll.
 */
#include "platform/grid/GridChildList.h"

#include "platform/grid/GridNode.h"

#include <cstdint>
#include <utility>

namespace {

int countOf(const GridNode* n)
{
    return n ? n->treeCount : 0;
}

int rowsOf(const GridNode* n)
{
    return n ? n->treeRows : 0;
}

// Recomputes n from its direct subtrees, so those must be right already, and points them back at
// n. n's own treeUp is left to whoever hangs n somewhere.
void update(GridNode* n)
{
    n->treeCount = 1 + countOf(n->treeLeft) + countOf(n->treeRight);
    n->treeRows = n->rows + rowsOf(n->treeLeft) + rowsOf(n->treeRight);
    if (n->treeLeft)
        n->treeLeft->treeUp = n;
    if (n->treeRight)
        n->treeRight->treeUp = n;
}

std::uint32_t nextPriority()
{
    // A fixed-seed generator: the shape of the tree needs to be random, not unpredictable.
    static std::uint32_t state = 2463534242u;
    // A xorshift step never turns a non-zero state into zero, so the sequence cannot get stuck
    // there.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Joins two trees where the children in a all come before those in b. The higher priority becomes
// the top, which keeps the heap order; the treeUp of the result is not set here.
GridNode* merge(GridNode* a, GridNode* b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    if (a->treePriority > b->treePriority) {
        a->treeRight = merge(a->treeRight, b);
        update(a);
        return a;
    }
    b->treeLeft = merge(a, b->treeLeft);
    update(b);
    return b;
}

// The tree under n parted into its first `count` children and the rest.
std::pair<GridNode*, GridNode*> split(GridNode* n, int count)
{
    if (!n)
        return {nullptr, nullptr};
    const int left = countOf(n->treeLeft);
    if (count <= left) {
        const auto [before, after] = split(n->treeLeft, count);
        n->treeLeft = after;
        update(n);
        // The part cut off still points at its old parent, and the climbs in indexOf and take stop
        // only at a null treeUp.
        if (before)
            before->treeUp = nullptr;
        return {before, n};
    }
    // With B on top of A and C and count 2, left is 1: B stays in the first part and C is split at
    // 2 - 1 - 1 = 0, giving {A B} and {C}.
    const auto [before, after] = split(n->treeRight, count - left - 1);
    n->treeRight = before;
    update(n);
    if (after)
        after->treeUp = nullptr;
    return {n, after};
}

void deleteFrom(GridNode* n)
{
    while (n) {
        GridNode* next = n->nextSibling;
        std::unique_ptr<GridNode> owned(n);
        n = next;
    }
}

GridNode* detachLinks(GridNode* n)
{
    n->treeLeft = n->treeRight = n->treeUp = nullptr;
    n->nextSibling = n->previousSibling = nullptr;
    n->treeCount = 1;
    n->treeRows = n->rows;
    return n;
}

} // namespace

GridChildList::~GridChildList()
{
    deleteFrom(m_first);
}

int GridChildList::size() const
{
    return countOf(m_top);
}

int GridChildList::totalRows() const
{
    return rowsOf(m_top);
}

GridNode* GridChildList::at(int index) const
{
    GridNode* n = m_top;
    while (n) {
        const int left = countOf(n->treeLeft);
        if (index < left) {
            n = n->treeLeft;
        } else if (index == left) {
            return n;
        } else {
            index -= left + 1;
            n = n->treeRight;
        }
    }
    return nullptr;
}

int GridChildList::indexOf(const GridNode* child) const
{
    // Starts with the earlier children in its own subtree; each step up from a right link adds the
    // parent and the parent's left subtree.
    int index = countOf(child->treeLeft);
    for (const GridNode* n = child; n->treeUp; n = n->treeUp) {
        if (n == n->treeUp->treeRight)
            index += countOf(n->treeUp->treeLeft) + 1;
    }
    return index;
}

int GridChildList::rowsBefore(const GridNode* child) const
{
    int rows = rowsOf(child->treeLeft);
    for (const GridNode* n = child; n->treeUp; n = n->treeUp) {
        if (n == n->treeUp->treeRight)
            rows += rowsOf(n->treeUp->treeLeft) + n->treeUp->rows;
    }
    return rows;
}

GridNode* GridChildList::childAtRow(int offset, int* within) const
{
    GridNode* n = m_top;
    while (n) {
        const int left = rowsOf(n->treeLeft);
        if (offset < left) {
            n = n->treeLeft;
        } else if (offset < left + n->rows) {
            *within = offset - left;
            return n;
        } else {
            // With children of 3, 1 and 4 rows and the second on top, offset 5 passes 3 + 1 rows
            // and goes right as 1: row 1 within the third child.
            offset -= left + n->rows;
            n = n->treeRight;
        }
    }
    return nullptr;
}

void GridChildList::append(std::unique_ptr<GridNode> child)
{
    GridNode* n = detachLinks(child.release());
    n->treePriority = nextPriority();
    // Down the right spine to where the new child's priority fits.
    GridNode* parent = nullptr;
    GridNode* at = m_top;
    while (at && at->treePriority > n->treePriority) {
        parent = at;
        at = at->treeRight;
    }
    // What hangs below that point comes earlier in order and has no higher priority, so it becomes
    // the new child's left subtree.
    n->treeLeft = at;
    update(n);
    n->treeUp = parent;
    if (parent)
        parent->treeRight = n;
    else
        m_top = n;
    for (GridNode* p = parent; p; p = p->treeUp) {
        p->treeCount += 1;
        p->treeRows += n->rows;
    }
    link(n);
}

void GridChildList::insertAt(int index, std::unique_ptr<GridNode> child)
{
    GridNode* next = at(index);
    if (!next) {
        append(std::move(child));
        return;
    }
    GridNode* n = detachLinks(child.release());
    n->treePriority = nextPriority();
    const auto [before, after] = split(m_top, index);
    m_top = merge(merge(before, n), after);
    m_top->treeUp = nullptr;
    n->previousSibling = next->previousSibling;
    n->nextSibling = next;
    (next->previousSibling ? next->previousSibling->nextSibling : m_first) = n;
    next->previousSibling = n;
}

void GridChildList::link(GridNode* child)
{
    child->previousSibling = m_last;
    if (m_last)
        m_last->nextSibling = child;
    else
        m_first = child;
    m_last = child;
}

std::unique_ptr<GridNode> GridChildList::take(GridNode* child)
{
    GridNode* up = child->treeUp;
    // The child's two subtrees are neighbours in order, so their merge can take its place without
    // reshaping the rest of the tree.
    GridNode* joined = merge(child->treeLeft, child->treeRight);
    if (joined)
        joined->treeUp = up;
    if (!up)
        m_top = joined;
    else if (up->treeLeft == child)
        up->treeLeft = joined;
    else
        up->treeRight = joined;
    // Subtracts child->rows as it stands, so an earlier change to it must already have gone
    // through rowsChanged.
    for (GridNode* p = up; p; p = p->treeUp) {
        p->treeCount -= 1;
        p->treeRows -= child->rows;
    }
    (child->previousSibling ? child->previousSibling->nextSibling : m_first) = child->nextSibling;
    (child->nextSibling ? child->nextSibling->previousSibling : m_last) = child->previousSibling;
    return std::unique_ptr<GridNode>(detachLinks(child));
}

std::vector<std::unique_ptr<GridNode>> GridChildList::takeAll()
{
    std::vector<std::unique_ptr<GridNode>> out;
    out.reserve(size_t(size()));
    for (GridNode* n = first(); n;) {
        GridNode* next = nextSibling(n);
        out.emplace_back(n);
        n = next;
    }
    for (auto& n : out)
        detachLinks(n.get());
    m_top = m_first = m_last = nullptr;
    return out;
}

void GridChildList::assign(std::vector<std::unique_ptr<GridNode>> children)
{
    deleteFrom(m_first);
    m_top = m_first = m_last = nullptr;
    // Builds the tree in one pass: the right spine is the stack of nodes still open.
    std::vector<GridNode*> spine;
    for (auto& owned : children) {
        GridNode* n = detachLinks(owned.release());
        n->treePriority = nextPriority();
        GridNode* last = nullptr;
        // n closes the open nodes of lower priority, and the last one popped becomes its left
        // subtree. With priorities 5, 2, 3, the 3 pops 2, takes it on its left and becomes the
        // right child of 5.
        while (!spine.empty() && spine.back()->treePriority < n->treePriority) {
            last = spine.back();
            spine.pop_back();
        }
        n->treeLeft = last;
        if (!spine.empty())
            spine.back()->treeRight = n;
        spine.push_back(n);
        link(n);
    }
    if (spine.empty())
        return;
    m_top = spine.front();
    m_top->treeUp = nullptr;
    // Sums bottom up: every node after its children.
    std::vector<GridNode*> order{m_top};
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i]->treeLeft)
            order.push_back(order[i]->treeLeft);
        if (order[i]->treeRight)
            order.push_back(order[i]->treeRight);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        update(*it);
}

// Leaves child->rows to the caller, who has to change it by the same delta, because childAtRow and
// update read it directly.
void GridChildList::rowsChanged(GridNode* child, int delta)
{
    for (GridNode* p = child; p; p = p->treeUp)
        p->treeRows += delta;
}

GridNode* GridChildList::nextSibling(const GridNode* child)
{
    return child->nextSibling;
}

GridChildList::Iterator& GridChildList::Iterator::operator++()
{
    m_node = nextSibling(m_node);
    return *this;
}
