/*
 * Resolves which settings a level works with and turns its item numbers into grid nodes. A level
 * without columns or sort settings of its own borrows those of the grid's all-levels object and,
 * for columns, failing that, those of the root's child level; a level without an owner node uses
 * just its own. Reads go through columnsOwner and sortOwner, while setColumnCount and the sort
 * setters write to the level itself. Changes are reported to the grid through its touch calls.
 */
#include "platform/grid/GridLevel.h"

#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridNode.h"

GridLevel::GridLevel(Grid* grid, GridNode* owner) : m_grid(grid), m_owner(owner) {}

GridLevel::~GridLevel() = default;

GridNode* GridLevel::headerNode()
{
    // Made on first use. headerOf marks the node as a header row, which GridItemModel::flags
    // refuses to select or edit.
    if (!m_headerNode) {
        m_headerNode = std::make_unique<GridNode>();
        m_headerNode->headerOf = this;
        m_headerNode->parent = m_owner;
    }
    return m_headerNode.get();
}

int GridLevel::number() const
{
    return m_owner ? m_owner->depth() + 1 : -1;
}

// --- Columns -------------------------------------------------------------------------------------

const GridLevel& GridLevel::columnsOwner() const
{
    if (m_ownColumns || !m_owner)
        return *this;
    const GridLevel& all = std::as_const(*m_grid).allLevels();
    if (all.m_ownColumns)
        return all;
    return *m_grid->root()->childLevel;
}

GridLevel& GridLevel::columnsOwner()
{
    return const_cast<GridLevel&>(std::as_const(*this).columnsOwner());
}

int GridLevel::columnCount() const
{
    return int(columnsOwner().m_columns.size());
}

void GridLevel::setColumnCount(int count)
{
    count = std::max(count, 0);
    // From here on the level no longer borrows columns, even with a count of 0. New columns start
    // with default settings; nothing is copied from the borrowed ones.
    m_ownColumns = true;
    // Shrinking destroys the columns past the end, and references to them dangle; growing leaves
    // the existing column objects where they are.
    if (count < int(m_columns.size()))
        m_columns.resize(size_t(count));
    while (int(m_columns.size()) < count)
        m_columns.push_back(std::make_unique<GridColumn>(this, int(m_columns.size())));
    m_grid->touchColumns();
    m_grid->touchStyles();
    m_grid->structureChanged();
}

const GridColumn& GridLevel::column(int index) const
{
    const GridLevel& owner = columnsOwner();
    if (index < 0 || index >= int(owner.m_columns.size()))
        throw GridError(QStringLiteral("Invalid column index %1").arg(index));
    return *owner.m_columns[size_t(index)];
}

GridColumn& GridLevel::column(int index)
{
    return const_cast<GridColumn&>(std::as_const(*this).column(index));
}

GridColumn& GridLevel::column(const QString& key)
{
    const int index = columnIndex(key);
    if (index < 0)
        throw GridError(QStringLiteral("No column has the key \"%1\"").arg(key));
    return column(index);
}

int GridLevel::columnIndex(const QString& key) const
{
    // Columns without a key hold an empty one, so an empty search would otherwise find the first
    // of those.
    if (key.isEmpty())
        return -1;
    const GridLevel& owner = columnsOwner();
    for (size_t i = 0; i < owner.m_columns.size(); ++i) {
        if (owner.m_columns[i]->m_key.compare(key, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void GridLevel::setColumnWidth(int column, double twips)
{
    this->column(column).setWidth(twips);
}

int GridLevel::columnSlot(int index) const
{
    const GridColumn& col = column(index);
    if (col.m_slot < 0) {
        auto& mutableColumn = const_cast<GridColumn&>(col);
        // A column without a key still needs a slot: U+0001 before its index makes a name apart
        // from ordinary keys. The slot is cached on the column, shared by the levels that borrow
        // it, until setKey clears it.
        mutableColumn.m_slot = col.m_key.isEmpty()
                                   ? m_grid->slotFor(QChar(1) + QString::number(index))
                                   : m_grid->slotFor(col.m_key);
    }
    return col.m_slot;
}

int GridLevel::columnOfSlot(int slot) const
{
    // Slots are keyed without regard to case, as columnIndex compares keys: a row's every
    // cell write is spared comparing its key with each column's.
    const GridLevel& owner = columnsOwner();
    for (size_t i = 0; i < owner.m_columns.size(); ++i) {
        // A negative slot is not looked up yet; columnSlot then finds and caches it.
        const int own = owner.m_columns[i]->m_slot;
        if ((own >= 0 ? own : owner.columnSlot(int(i))) == slot)
            return int(i);
    }
    return -1;
}

void GridLevel::columnChanged(bool keyChanged)
{
    m_grid->touchColumns();
    if (keyChanged)
        m_grid->touchStyles();
}

// --- Cells ---------------------------------------------------------------------------------------

GridNode* GridLevel::nodeOfItem(int item) const
{
    // Items count from 1. Without an owner they run through the grid's list rows, so item 5 is row
    // 4; with one, through the owner's direct children.
    if (!m_owner)
        return m_grid->nodeAt(item - 1);
    GridNode* node = item < 1 ? nullptr : m_grid->childAt(m_owner, item - 1);
    if (!node)
        throw GridError(QStringLiteral("Invalid item index %1").arg(item));
    return node;
}

GridCell GridLevel::headerCell(int column)
{
    GridLevel& owner = columnsOwner();
    owner.column(column); // raises for a missing column
    // A header cell has no node and no slot, hence null and -1.
    return GridCell(m_grid, nullptr, &owner, column, -1);
}

GridCell GridLevel::cell(int item, int column)
{
    if (item == 0)
        return headerCell(column);
    GridNode* node = nodeOfItem(item);
    // The row decides which columns apply, and its level need not be this one: an ownerless level
    // reaches rows by their place in the whole grid.
    GridLevel& level = m_grid->columnLevelOf(node);
    level.column(column);
    return GridCell(m_grid, node, &level, column, level.columnSlot(column));
}

GridCell GridLevel::cell(int item, const QString& key)
{
    if (item == 0)
        return headerCell(column(key).index());
    GridNode* node = nodeOfItem(item);
    GridLevel& level = m_grid->columnLevelOf(node);
    const int index = level.column(key).index();
    return GridCell(m_grid, node, &level, index, level.columnSlot(index));
}

int GridLevel::itemOfRow(int row) const
{
    GridNode* node = m_grid->nodeAt(row);
    if (!m_owner)
        return row + 1;
    if (node->parent != m_owner)
        throw GridError(QStringLiteral("Row %1 is not on this level").arg(row));
    // The inverse of nodeOfItem: the first child, index 0, is item 1.
    return m_owner->children.indexOf(node) + 1;
}

int GridLevel::rowOfItem(int item) const
{
    return m_grid->rowOfNode(nodeOfItem(item));
}

int GridLevel::itemCount() const
{
    return m_owner ? m_owner->children.size() : m_grid->rowCount();
}

int GridLevel::addRow(const QString& text)
{
    // Gives the row in the whole grid's list, not an item number of this level; itemOfRow converts
    // it.
    return m_grid->rowOfNode(m_grid->insertNode(m_owner ? m_owner : m_grid->root(), text));
}

// --- Sorting -------------------------------------------------------------------------------------

GridLevel::Sorting GridLevel::sorting() const
{
    // An explicit SortingNone is a set value too and keeps the all-levels setting from applying.
    if (m_sorting || !m_owner)
        return m_sorting.value_or(SortingNone);
    return std::as_const(*m_grid).allLevels().m_sorting.value_or(SortingNone);
}

void GridLevel::setSorting(Sorting sorting)
{
    m_sorting = sorting;
    if (sorting == SortingOn)
        m_grid->sortingSwitchedOn();
}

const GridLevel& GridLevel::sortOwner() const
{
    // Key lists are not merged: one entry of its own makes a level ignore the all-levels keys
    // entirely, and clearSortKeys brings them back.
    if (!m_sortKeys.empty() || !m_owner)
        return *this;
    return std::as_const(*m_grid).allLevels();
}

int GridLevel::sortKeyCount() const
{
    return int(sortOwner().m_sortKeys.size());
}

QString GridLevel::sortKey(int position) const
{
    const auto& keys = sortOwner().m_sortKeys;
    // Reading past the end gives a default and adds no entry, unlike sortKeyAt.
    return position >= 0 && position < int(keys.size()) ? keys[size_t(position)].key : QString();
}

GridLevel::SortOrder GridLevel::sortOrder(int position) const
{
    const auto& keys = sortOwner().m_sortKeys;
    return position >= 0 && position < int(keys.size()) ? keys[size_t(position)].order : Ascending;
}

GridLevel::Compare GridLevel::sortCompare(int position) const
{
    const auto& keys = sortOwner().m_sortKeys;
    return position >= 0 && position < int(keys.size()) ? keys[size_t(position)].compare
                                                        : CompareByValue;
}

GridLevel::SortKey& GridLevel::sortKeyAt(int position)
{
    if (position < 0)
        throw GridError(QStringLiteral("Invalid sort position %1").arg(position));
    // Setting position 2 in an empty list makes three entries, 0 and 1 with default values. The
    // reference returned holds only until the list is next resized or cleared.
    if (position >= int(m_sortKeys.size()))
        m_sortKeys.resize(size_t(position) + 1);
    return m_sortKeys[size_t(position)];
}

void GridLevel::setSortKey(int position, const QString& key)
{
    sortKeyAt(position).key = key;
    sortingChanged();
}

void GridLevel::setSortOrder(int position, SortOrder order)
{
    sortKeyAt(position).order = order;
    sortingChanged();
}

void GridLevel::setSortCompare(int position, Compare compare)
{
    sortKeyAt(position).compare = compare;
    sortingChanged();
}

void GridLevel::clearSortKeys()
{
    m_sortKeys.clear();
    sortingChanged();
}

void GridLevel::sortingChanged()
{
    m_grid->touchSorting();
}

// --- Look ----------------------------------------------------------------------------------------

GridStyle& GridLevel::style()
{
    // Marked before the reference goes out, because changes made through it are not noticed here;
    // fetch it anew for each change instead of keeping it.
    m_grid->touchStyles();
    return m_style;
}

GridStyle& GridLevel::headerRowStyle()
{
    // Header looks are tracked with the columns, as in GridColumn::headerStyle, not with the cell
    // styles.
    m_grid->touchColumns();
    return m_headerRowStyle;
}
