#include "platform/grid/GridRowIds.h"

int GridRowIds::add(GridNode* node)
{
    if (m_nodes.empty())
        m_first = m_next;
    m_nodes.push_back(node);
    ++m_live;
    return m_next++;
}

void GridRowIds::remove(int id)
{
    if (!find(id))
        return;
    m_nodes[std::size_t(id - m_first)] = nullptr;
    --m_live;
    // Entries of ids older than every live row are dropped once as many rows went as the table
    // holds, so that the work of a drop is spread over the removals before it.
    if (m_live == 0) {
        m_nodes.clear();
        m_removedSinceCheck = 0;
    } else if (++m_removedSinceCheck * 2 >= m_nodes.size()) {
        dropLeadingGaps();
    }
}

GridNode* GridRowIds::find(int id) const
{
    if (id < m_first || id - m_first >= int(m_nodes.size()))
        return nullptr;
    return m_nodes[std::size_t(id - m_first)];
}

void GridRowIds::dropLeadingGaps()
{
    std::size_t gaps = 0;
    while (gaps < m_nodes.size() && !m_nodes[gaps])
        ++gaps;
    m_nodes.erase(m_nodes.begin(), m_nodes.begin() + std::ptrdiff_t(gaps));
    m_first += int(gaps);
    m_removedSinceCheck = 0;
}
