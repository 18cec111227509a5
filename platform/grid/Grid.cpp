/*
 * Keeps rows as a tree under a root that is no row itself, and numbers them as one list, parents
 * before their children. Cells lie in each row under slots, the numbers given to keys. A change
 * marks what is dirty and posts one flushView(), which sorts what is due, has the model take a new
 * snapshot of the tree and then signals columns and repainting. Code that changes the order of
 * rows calls rowsMoved(), or remembered row numbers go stale, and structureChanged(), or the view
 * keeps the old list.
 */
#include "platform/grid/Grid.h"

#include "platform/grid/GridFormat.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/GridNode.h"
#include "platform/grid/GridSorter.h"

#include <QMetaObject>
#include <algorithm>
#include <functional>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace {

const QColor kWhite(255, 255, 255);
const QColor kLavender(220, 220, 255);
const QColor kHeaderGrey(64, 64, 64);

QString keylessSlotName(int column)
{
    // A column without a key keeps its cells under a name no caller's key can have.
    return QChar(1) + QString::number(column);
}

// Visits a node's descendants depth first.
void forEachDescendant(GridNode* node, const std::function<void(GridNode*)>& visit)
{
    // The visitor may change the node but not add or take rows here: the loop is walking that very
    // list.
    for (GridNode* child : node->children) {
        visit(child);
        forEachDescendant(child, visit);
    }
}

// The rows under a node changed by delta: its count and those of its parents follow.
void addRows(GridNode* node, int delta)
{
    // A node's count includes itself, so a row with two childless children counts 3. Each list on
    // the way up is told as well, since nodeAt() and rowOfNode() find their way by the counts
    // those lists keep.
    for (GridNode* n = node; n; n = n->parent) {
        n->rows += delta;
        if (n->parent)
            n->parent->children.rowsChanged(n, delta);
    }
}

// The row after a node in list order; null after the last.
GridNode* nextInList(const GridNode* node)
{
    if (!node->children.empty())
        return node->children.first();
    // Climbs until an ancestor has a next sibling. With A holding A1 and A2, and B after A: A2 has
    // no sibling, so the climb goes to A, whose sibling B is next. The root has no parent and ends
    // the climb.
    for (const GridNode* n = node; n->parent; n = n->parent) {
        if (GridNode* sibling = GridChildList::nextSibling(n))
            return sibling;
    }
    return nullptr;
}

} // namespace

Grid::Grid(QObject* parent) : QObject(parent), m_root(std::make_unique<GridNode>())
{
    // The root's level exists from here on: topLevel(), columnLevelOf() and viewColumnCount() use
    // it without a check, unlike the levels of other rows, which are made when first asked for.
    m_root->childLevel = std::make_unique<GridLevel>(this, m_root.get());
    m_allLevels = std::make_unique<GridLevel>(this, nullptr);
    m_defaultStyle.backColour = kWhite;
    m_defaultStyle.textColour = QColor(Qt::black);
    m_defaultStyle.selectedBackColour = kLavender;
    m_defaultStyle.selectedTextColour = QColor(Qt::black);
    m_headerDefaultStyle.backColour = kHeaderGrey;
    m_headerDefaultStyle.textColour = kWhite;
    m_model = new GridItemModel(this);
}

Grid::~Grid()
{
    // The item model goes first: it may still point at rows.
    delete m_model;
    m_model = nullptr;
}

// --- Rows --------------------------------------------------------------------------------------

int Grid::rowCount() const
{
    return m_root->children.totalRows();
}

GridNode* Grid::nodeAt(int row) const
{
    // Checked before the remembered row is used, so that the step to the next row below has a row
    // to reach.
    if (row < 0 || row >= rowCount())
        throw GridError(QStringLiteral("Invalid row index %1").arg(row));
    // Callers mostly read the rows one after another: the next one is a step away.
    if (m_hintNode && row == m_hintRow)
        return m_hintNode;
    if (m_hintNode && row == m_hintRow + 1) {
        m_hintNode = nextInList(m_hintNode);
        m_hintRow = row;
        return m_hintNode;
    }
    GridNode* node = m_root.get();
    int offset = row;
    // Each turn picks the child whose block of rows holds the offset; within is the place in that
    // block, 0 being the child itself. With A holding A1 and A2, row 2 falls in A at 2, so the
    // search goes on among A's children at offset 1 and ends at A2.
    for (;;) {
        int within = 0;
        node = node->children.childAtRow(offset, &within);
        if (within == 0)
            break;
        offset = within - 1;
    }
    m_hintNode = node;
    m_hintRow = row;
    return node;
}

int Grid::rowOfNode(const GridNode* node) const
{
    // Rows already removed, header rows of child levels and the root have no number. Signals and
    // lookups by id rely on -1 here for a row that is gone.
    if (!node || node->removed || node->headerOf || node == m_root.get())
        return -1;
    if (node == m_hintNode)
        return m_hintRow;
    int row = 0;
    // The same step ahead as in nodeAt(), for callers that walk nodes and ask each for its number.
    if (m_hintNode && nextInList(m_hintNode) == node) {
        row = m_hintRow + 1;
        m_hintNode = const_cast<GridNode*>(node);
        m_hintRow = row;
        return row;
    }
    // Adds up the rows before the node at each depth. For A2 under A, the first row: A1 stands
    // before it, 1, then A itself, 1, and nothing before A, so row 2. The root is not counted,
    // being no row.
    for (const GridNode* n = node; n->parent; n = n->parent) {
        row += n->parent->children.rowsBefore(n);
        if (n->parent != m_root.get())
            ++row; // the parent row itself
    }
    m_hintNode = const_cast<GridNode*>(node);
    m_hintRow = row;
    return row;
}

GridNode* Grid::childAt(const GridNode* parent, int index) const
{
    // Walking a row's children in order steps from the child found last.
    if (m_childHintNode && parent == m_childHintParent && index == m_childHintIndex + 1)
        m_childHintNode = GridChildList::nextSibling(m_childHintNode);
    else if (!m_childHintNode || parent != m_childHintParent || index != m_childHintIndex)
        m_childHintNode = parent->children.at(index);
    m_childHintParent = parent;
    m_childHintIndex = m_childHintNode ? index : -1;
    return m_childHintNode;
}

void Grid::rowsMoved()
{
    // Moves nothing itself: it forgets the positions found last. Needed after each change to a
    // list of children, since the remembered number would be wrong and the remembered node may be
    // freed.
    m_hintNode = nullptr;
    m_childHintNode = nullptr;
    m_selectedCacheValid = false;
}

GridNode* Grid::insertNode(GridNode* parent, const QString& text)
{
    // A block of the row pool (GridNode's own operator new), written once by the members'
    // initialisers rather than zeroed first as a value-initialised node would be.
    auto owned = std::make_unique_for_overwrite<GridNode>();
    GridNode* node = owned.get();
    node->parent = parent;
    node->id = m_byId.add(node);
    parent->children.append(std::move(owned));
    // Begins at the parent: the new row brought its own count along, and those above it grow by
    // one.
    addRows(parent, 1);
    rowsMoved();
    // A row is filled much as the row added before it under the same parent: its cells are
    // made room for at once, not grown key by key.
    if (m_lastAdded && m_lastAdded->parent == parent)
        node->cells.reserve(m_lastAdded->cells.size());
    if (!text.isEmpty())
        node->cellFor(textSlotOf(node)).value = text;
    m_lastAdded = node;
    // The level that holds the row decides whether it is sorted, and the shared level when there
    // is none. A new row asks for a whole sort, while a value written later asks for that row
    // alone to be placed.
    GridLevel* holder = levelHolding(node);
    if ((holder ? holder->sorting() : m_allLevels->sorting()) == GridLevel::SortingOn)
        sortDueForAll();
    structureChanged();
    return node;
}

int Grid::addRow(const QString& text)
{
    // The number holds until rows move. In a sorted level the row stands last under its parent for
    // now and goes to its place when the sort runs; rowId() gives a handle that stays the same.
    return rowOfNode(insertNode(m_root.get(), text));
}

int Grid::addChildRow(int parentRow, const QString& text)
{
    return rowOfNode(insertNode(nodeAt(parentRow), text));
}

int Grid::lastAddedRow() const
{
    return rowOfNode(m_lastAdded);
}

void Grid::forgetNode(GridNode* node)
{
    // Runs for the row and each descendant, because ids, the selection count and the current row
    // may point at any of them.
    auto forget = [this](GridNode* n) {
        m_byId.remove(n->id);
        if (n->selected) {
            n->selected = false;
            --m_selectedCount;
        }
        if (m_lastAdded == n)
            m_lastAdded = nullptr;
        // Gone before the view hears of it: an editor still open on the row commits its text
        // when the current row changes, and that text has no row left to go to.
        n->removed = true;
        if (m_current == n) {
            // Cleared before the signal, so that a receiver asking for the current row gets -1 and
            // not the row on its way out.
            m_current = nullptr;
            emit currentRowChanged(-1);
        }
    };
    forget(node);
    forEachDescendant(node, forget);
}

std::unique_ptr<GridNode> Grid::detach(GridNode* node)
{
    GridNode* parent = node->parent;
    auto owned = parent->children.take(node);
    // The whole block leaves: for a row with two childless children the counts above drop by 3.
    // The node's own parent pointer still names the old parent until moveRow() sets it anew.
    addRows(parent, -node->rows);
    rowsMoved();
    return owned;
}

void Grid::discard(std::unique_ptr<GridNode> node)
{
    // The widget keeps what it showed until its next rebuild and may paint it once more; rows
    // it never showed go at once.
    if (node->viewParent)
        m_graveyard.push_back(std::move(node));
}

void Grid::removeRow(int row)
{
    GridNode* node = nodeAt(row);
    // The row number is resolved once, at the start; a wrong one throws before anything has
    // changed.
    forgetNode(node);
    discard(detach(node));
    structureChanged();
}

void Grid::clear()
{
    // The rows leave the tree in one go before they are forgotten, so a receiver of
    // currentRowChanged(-1) meets an empty grid, and no counts need be taken down row by row.
    auto rows = m_root->children.takeAll();
    // An empty root still counts itself.
    m_root->rows = 1;
    rowsMoved();
    for (auto& child : rows) {
        forgetNode(child.get());
        discard(std::move(child));
    }
    m_selectedCount = 0;
    m_lastAdded = nullptr;
    structureChanged();
}

int Grid::rowDepth(int row) const
{
    return nodeAt(row)->depth();
}

int Grid::parentRow(int row) const
{
    GridNode* node = nodeAt(row);
    return node->parent == m_root.get() ? -1 : rowOfNode(node->parent);
}

void Grid::moveRow(int row, int newParentRow)
{
    GridNode* node = nodeAt(row);
    // Both numbers are read against the list as it is before the move; taking the row out first
    // would shift the rows after it. A negative parent makes it a top row.
    GridNode* newParent = newParentRow < 0 ? m_root.get() : nodeAt(newParentRow);
    // Climbing from the new parent to the root meets the row if it would go under itself or a
    // descendant. This comes before detach(), as such a move would cut the branch off the root in
    // a ring.
    for (GridNode* n = newParent; n; n = n->parent) {
        if (n == node)
            throw GridError(QStringLiteral("A row cannot move under itself"));
    }
    auto moving = detach(node);
    node->parent = newParent;
    newParent->children.append(std::move(moving));
    addRows(newParent, node->rows);
    rowsMoved();
    // Due whether or not the new level is sorted: the sort skips levels with sorting off, where
    // the row stays last under its new parent.
    sortDueForAll();
    structureChanged();
}

int Grid::childCount(int row) const
{
    return nodeAt(row)->children.size();
}

int Grid::childRow(int row, int index) const
{
    const GridNode* child = index < 0 ? nullptr : childAt(nodeAt(row), index);
    if (!child)
        throw GridError(QStringLiteral("Invalid child index %1").arg(index));
    return rowOfNode(child);
}

int Grid::topRowCount() const
{
    return m_root->children.size();
}

int Grid::topRow(int index) const
{
    const GridNode* child = index < 0 ? nullptr : childAt(m_root.get(), index);
    if (!child)
        throw GridError(QStringLiteral("Invalid node index %1").arg(index));
    return rowOfNode(child);
}

int Grid::rowId(int row) const
{
    return nodeAt(row)->id;
}

int Grid::rowOfId(int id) const
{
    // An id whose row was removed gives -1, so callers can keep ids across changes and ask later
    // whether the row still exists.
    return rowOfNode(m_byId.find(id));
}

// --- Texts and values ----------------------------------------------------------------------------

int Grid::slotOf(const QString& key) const
{
    // Reading must not register a key: an unknown one gives -1, which the readers below treat as a
    // cell that is not there. slotFor() is the one that registers.
    return m_slots.value(CiKey{key}, -1);
}

int Grid::slotFor(const QString& key)
{
    auto it = m_slots.constFind(CiKey{key});
    if (it != m_slots.constEnd())
        return it.value();
    // The next slot is the number of keys so far, so a slot is also the index of its key in
    // m_slotKeys. Taking a key out of that list would shift the slots already used in rows.
    const int slot = int(m_slotKeys.size());
    m_slots.insert(CiKey{key}, slot);
    m_slotKeys.append(key);
    return slot;
}

QString Grid::keyOfSlot(int slot) const
{
    return slot >= 0 && slot < m_slotKeys.size() ? m_slotKeys.at(slot) : QString();
}

int Grid::textSlotOf(const GridNode* node)
{
    // A row's text is the cell of its first column. Before there are columns it goes under the
    // reserved name of column 0, which is why the slot is asked for by row and not fixed.
    const GridLevel& level = columnLevelOf(node);
    return level.columnCount() > 0 ? level.columnSlot(0) : slotFor(keylessSlotName(0));
}

QString Grid::rowText(int row) const
{
    GridNode* node = nodeAt(row);
    // The const is cast away because finding the text slot may register the reserved name; the row
    // itself is left as it is.
    const GridCellData* cell = node->cellAt(const_cast<Grid*>(this)->textSlotOf(node));
    return cell ? GridFormat::plainText(cell->value) : QString();
}

void Grid::setRowText(int row, const QString& text)
{
    GridNode* node = nodeAt(row);
    setValueOf(node, textSlotOf(node), text);
}

QVariant Grid::value(int row, const QString& key) const
{
    return value(row, KeySlot{slotOf(key)});
}

void Grid::setValue(int row, const QString& key, const QVariant& value)
{
    setValue(row, KeySlot{slotFor(key)}, value);
}

QString Grid::text(int row, const QString& key) const
{
    return text(row, KeySlot{slotOf(key)});
}

bool Grid::hasValue(int row, const QString& key) const
{
    return hasValue(row, KeySlot{slotOf(key)});
}

void Grid::clearValue(int row, const QString& key)
{
    clearValue(row, KeySlot{slotOf(key)});
}

Grid::KeySlot Grid::keySlot(const QString& key)
{
    // Registers the key even if no row has it yet. A slot of -1 from slotOf() would stay -1 for
    // its holder after the key came into use; this one finds values written later.
    return KeySlot{slotFor(key)};
}

QVariant Grid::value(int row, KeySlot key) const
{
    const GridCellData* cell = nodeAt(row)->cellAt(key.slot);
    return cell ? cell->value : QVariant();
}

void Grid::setValue(int row, KeySlot key, const QVariant& value)
{
    setValueOf(nodeAt(row), key.slot, value);
}

QString Grid::text(int row, KeySlot key) const
{
    // Read where it lies: walks over every row read a key's text of each.
    const GridCellData* cell = nodeAt(row)->cellAt(key.slot);
    return cell ? GridFormat::plainText(cell->value) : QString();
}

bool Grid::hasValue(int row, KeySlot key) const
{
    const GridCellData* cell = nodeAt(row)->cellAt(key.slot);
    // A null of some type, such as a null date, counts as no value, just like an empty variant.
    return cell && cell->value.isValid() && !cell->value.isNull();
}

void Grid::clearValue(int row, KeySlot key)
{
    GridNode* node = nodeAt(row);
    // An unknown key or an empty cell is left alone: no cell is made and no sort falls due. A
    // typed null is still a valid variant, so it is cleared.
    if (GridCellData* cell = node->cellAt(key.slot); cell && cell->value.isValid())
        setValueOf(node, key.slot, QVariant());
}

void Grid::setValueOf(GridNode* node, int slot, const QVariant& value)
{
    // The value goes in at once, but the row keeps its place until the sort runs, so a caller can
    // fill several cells of a row by the same number.
    node->cellFor(slot).value = value;
    GridLevel* holder = levelHolding(node);
    // Any written slot makes the row due for placing, whether or not the level sorts by it.
    if ((holder ? holder->sorting() : m_allLevels->sorting()) == GridLevel::SortingOn)
        sortDueFor(node);
    // Also posts the flush that runs the sort: sortDueFor() only notes the row.
    touchStyles();
}

void Grid::setCheckOf(GridNode* node, int slot, Qt::CheckState check)
{
    // A check state makes no sort due, unlike a value.
    GridCellData& cell = node->cellFor(slot);
    cell.check = check;
    cell.checkSet = true;
    touchStyles();
}

GridCell Grid::cell(int row, int column)
{
    GridNode* node = nodeAt(row);
    GridLevel& level = columnLevelOf(node);
    if (column < 0 || column >= level.columnCount())
        throw GridError(QStringLiteral("Invalid column index %1").arg(column));
    return GridCell(this, node, &level, column, level.columnSlot(column));
}

GridCell Grid::cell(int row, const QString& key)
{
    GridNode* node = nodeAt(row);
    GridLevel& level = columnLevelOf(node);
    const int slot = slotFor(key);
    // An empty key stands for no column, hence -1, while its slot can still hold a value.
    return GridCell(this, node, &level, key.isEmpty() ? -1 : level.columnOfSlot(slot), slot);
}

GridCell Grid::cell(int row, KeySlot key)
{
    GridNode* node = nodeAt(row);
    GridLevel& level = columnLevelOf(node);
    return GridCell(this, node, &level, level.columnOfSlot(key.slot), key.slot);
}

GridCell Grid::headerCell(int column)
{
    return headerLevel().headerCell(column);
}

// --- Marks of a row ------------------------------------------------------------------------------

int Grid::filterValue(int row) const
{
    return nodeAt(row)->filterValue;
}

void Grid::setFilterValue(int row, int value)
{
    GridNode* node = nodeAt(row);
    if (node->filterValue == value)
        return;
    // The view is rebuilt only when the row appears or disappears. From 1 to 2 with 2 hidden it
    // goes; with neither hidden the number changes and the list stays.
    const bool wasShown = shownByFilter(node);
    node->filterValue = value;
    if (shownByFilter(node) != wasShown)
        structureChanged();
}

bool Grid::isFilterHidden(int filterValue) const
{
    return m_hiddenFilterValues.contains(filterValue);
}

void Grid::setFilterHidden(int filterValue, bool hidden)
{
    if (hidden == m_hiddenFilterValues.contains(filterValue))
        return;
    if (hidden)
        m_hiddenFilterValues.insert(filterValue);
    else
        m_hiddenFilterValues.remove(filterValue);
    structureChanged();
}

bool Grid::shownByFilter(const GridNode* node) const
{
    // The switches act on top rows; child rows show with their parent, so that the order rows
    // of a member found by a search are not hidden with the members that were not found.
    return m_hiddenFilterValues.isEmpty() || node->parent != m_root.get() ||
           !m_hiddenFilterValues.contains(node->filterValue);
}

bool Grid::isRowShown(int row) const
{
    // Climbs to the top row, whose filter value decides for the whole branch. Collapsed parents do
    // not count: a row inside one is still shown in this sense.
    for (const GridNode* n = nodeAt(row); n && n != m_root.get(); n = n->parent) {
        if (!shownByFilter(n))
            return false;
    }
    return true;
}

Grid::ChildState Grid::childState(int row) const
{
    return nodeAt(row)->childState;
}

void Grid::setChildState(int row, ChildState state)
{
    GridNode* node = nodeAt(row);
    if (node->childState == state)
        return;
    node->childState = state;
    structureChanged(); // the expand button comes or goes
}

bool Grid::hasChildrenToShow(int row) const
{
    const GridNode* node = nodeAt(row);
    // A row marked ChildrenToLoad can be expanded before it has any children.
    return !node->children.empty() || node->childState == ChildrenToLoad;
}

bool Grid::hasChildLevel(int row) const
{
    const GridNode* node = nodeAt(row);
    return node->childLevel && node->childLevel->hasOwnColumns();
}

bool Grid::isExpanded(int row) const
{
    return nodeAt(row)->expanded;
}

void Grid::setExpanded(int row, bool expanded)
{
    GridNode* node = nodeAt(row);
    if (node->expanded == expanded)
        return;
    node->expanded = expanded;
    structureChanged();
}

void Grid::collapseAll()
{
    // One rebuild for all rows, and none if nothing was open.
    bool changed = false;
    forEachDescendant(m_root.get(), [&changed](GridNode* n) {
        changed = changed || n->expanded;
        n->expanded = false;
    });
    if (changed)
        structureChanged();
}

void Grid::expandedByView(GridNode* node, bool expanded)
{
    // Records what the view has already done. setExpanded() would answer with a rebuild of the
    // list the view is just showing.
    node->expanded = expanded;
}

GridStyle& Grid::rowStyle(int row)
{
    GridNode* node = nodeAt(row);
    if (!node->rowStyle)
        node->rowStyle = std::make_unique<GridStyle>();
    // The caller writes through the reference after this call. The repaint still shows it because
    // the flush waits for the event loop; a reference kept and written in a later turn marks
    // nothing.
    touchStyles();
    return *node->rowStyle;
}

// --- Current row and selection -------------------------------------------------------------------

int Grid::currentRow() const
{
    return rowOfNode(m_current);
}

void Grid::setCurrentRow(int row)
{
    GridNode* node = row < 0 ? nullptr : nodeAt(row);
    if (node == m_current)
        return;
    // Stored before the signal, so that receivers asking for the current row get the new one.
    m_current = node;
    touchStyles();
    emit currentRowChanged(rowOfNode(node));
}

void Grid::currentSetByView(GridNode* node)
{
    if (node == m_current)
        return;
    m_current = node;
    touchStyles();
    // A null node means no current row and is announced as -1.
    emit currentRowChanged(rowOfNode(node));
}

int Grid::selectedCount() const
{
    return m_selectedCount;
}

int Grid::selectedRow(int index) const
{
    if (!m_selectedCacheValid) {
        m_selectedCache.clear();
        m_selectedCache.reserve(size_t(m_selectedCount));
        int row = 0;
        // The walk ends once as many rows are found as are selected: with rows 3 and 10 selected
        // it stops after row 10, however long the list. So m_selectedCount must match the flags in
        // the rows exactly.
        for (GridNode* node = m_root->children.first();
             node && int(m_selectedCache.size()) < m_selectedCount;
             node = nextInList(node), ++row) {
            if (node->selected)
                m_selectedCache.push_back(row);
        }
        m_selectedCacheValid = true;
    }
    if (index < 0 || index >= int(m_selectedCache.size()))
        throw GridError(QStringLiteral("Invalid selection index %1").arg(index));
    return m_selectedCache[size_t(index)];
}

bool Grid::isRowSelected(int row) const
{
    return nodeAt(row)->selected;
}

void Grid::selectAllShownTopRows()
{
    // Restored at the end rather than switched on, so that a caller who had already stopped
    // drawing keeps it stopped. The rows are added to the selection; those selected before stay
    // so.
    const bool wasDrawing = m_redraw;
    setRedraw(false);
    const int count = topRowCount();
    for (int i = 0; i < count; ++i) {
        const int row = topRow(i);
        if (i == 0)
            setCurrentRow(row);
        if (isRowShown(row))
            setRowSelected(row, true);
    }
    setRedraw(wasDrawing);
}

void Grid::setRowSelected(int row, bool selected)
{
    GridNode* node = nodeAt(row);
    if (node->selected == selected)
        return;
    node->selected = selected;
    m_selectedCount += selected ? 1 : -1;
    m_selectedCacheValid = false;
    touchStyles();
}

void Grid::clearSelection()
{
    if (m_selectedCount == 0)
        return;
    forEachDescendant(m_root.get(), [](GridNode* n) { n->selected = false; });
    m_selectedCount = 0;
    m_selectedCacheValid = false;
    touchStyles();
}

void Grid::selectionSetByView(const std::vector<GridNode*>& select, bool clearOthers)
{
    if (clearOthers) {
        forEachDescendant(m_root.get(), [](GridNode* n) { n->selected = false; });
        m_selectedCount = 0;
    }
    for (GridNode* node : select) {
        // The view may still show a row removed since its last rebuild; counting it would leave
        // selectedCount() above the rows that can be found. A row named twice counts once.
        if (!node->selected && !node->removed) {
            node->selected = true;
            ++m_selectedCount;
        }
    }
    m_selectedCacheValid = false;
    touchStyles();
}

// --- Drawing -------------------------------------------------------------------------------------

void Grid::setRedraw(bool redraw)
{
    if (redraw == m_redraw)
        return;
    m_redraw = redraw;
    if (redraw) {
        // Sorted at once and not with the flush, so that row numbers asked right after this call
        // are already those of the sorted list.
        if (m_sortPending)
            applySorting();
        m_repaintDirty = true;
        postFlush();
    }
    emit redrawChanged(redraw);
}

void Grid::refresh()
{
    // Draws now, without waiting for the event loop. While drawing is off or held this just leaves
    // the mark, and the repaint follows when that ends.
    m_repaintDirty = true;
    flushView();
}

void Grid::setScrollPositionA(int position)
{
    m_scrollA = position;
    emit scrollPositionsChanged();
}

void Grid::setScrollPositionB(int position)
{
    m_scrollB = position;
    emit scrollPositionsChanged();
}

void Grid::scrolledByView(int a, int b)
{
    // No signal here, unlike the setters: the view moved by itself and would be told of its own
    // scrolling.
    m_scrollA = a;
    m_scrollB = b;
}

void Grid::structureChanged()
{
    m_structureDirty = true;
    m_selectedCacheValid = false;
    postFlush();
}

void Grid::touchStyles()
{
    m_repaintDirty = true;
    postFlush();
}

void Grid::touchColumns()
{
    m_columnsDirty = true;
    postFlush();
}

void Grid::touchSorting()
{
    sortDueForAll();
    postFlush();
}

void Grid::sortingSwitchedOn()
{
    // Rows written while it was off are out of order too, unknown which.
    sortDueForAll();
    applySorting();
}

void Grid::postFlush()
{
    if (m_flushPosted)
        return;
    // One queued call serves all changes made before the event loop turns: a thousand rows added
    // in a loop cause one rebuild. Qt drops the call if the grid is destroyed first.
    m_flushPosted = true;
    QMetaObject::invokeMethod(this, &Grid::flushView, Qt::QueuedConnection);
}

void Grid::holdFlush(bool hold)
{
    // Holds nest: each hold(true) needs its hold(false), and two open holds keep the view still
    // until both have ended.
    m_flushHold += hold ? 1 : -1;
    // What came due while the view was held is drawn once the last hold ends.
    if (m_flushHold == 0 && (m_structureDirty || m_columnsDirty || m_repaintDirty || m_sortPending))
        postFlush();
}

void Grid::flushView()
{
    // Cleared first, as is each mark below before its work: a change made by a receiver of the
    // signals then marks and posts again instead of being lost.
    m_flushPosted = false;
    if (!m_redraw)
        return; // the widget keeps what it shows until redraw is on again
    // Posted again when the hold ends: posting it again now would turn the event loop for
    // nothing, again and again, as long as the hold lasts.
    if (m_flushHold > 0)
        return;
    // Before the rebuild, because a sort that moves rows marks the structure dirty and is then
    // shown in the same flush.
    if (m_sortPending)
        applySorting();
    if (m_structureDirty) {
        m_structureDirty = false;
        m_model->rebuild([this] {
            rebuildViewSnapshot();
            // Rows still waiting from the last time go now: never more than two lists' worth.
            m_freeing.clear();
            // After the new snapshot, not before: until then the viewChildren lists still point at
            // the removed rows.
            m_freeing.swap(m_graveyard);
        });
        // The list is drawn before any of its old rows are freed.
        freeAtNextTurn();
        emit viewRebuilt();
    }
    if (m_columnsDirty) {
        m_columnsDirty = false;
        emit columnsChanged();
    }
    if (m_repaintDirty) {
        m_repaintDirty = false;
        emit repaintNeeded();
    }
}

void Grid::freeSome()
{
    const std::size_t count = std::min(m_freeing.size(), kFreedAtOnce);
    // Taken from the end, where erasing moves none of the rows that wait. A large list thus goes a
    // slice per turn, and the event loop gets to run between slices.
    m_freeing.erase(m_freeing.end() - std::ptrdiff_t(count), m_freeing.end());
    freeAtNextTurn();
}

void Grid::freeAtNextTurn()
{
    // One turn's call waits at a time, also when a rebuild frees some meanwhile.
    if (!m_freeing.empty() && !m_freeingPosted) {
        m_freeingPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_freeingPosted = false;
                freeSome();
            },
            Qt::QueuedConnection);
    }
}

void Grid::rebuildViewSnapshot()
{
    // The view reads viewChildren and viewRow, not the tree, so rows can come and go between
    // flushes without pulling the list from under it. Hidden rows are not entered, nor are their
    // children.
    std::vector<GridNode*> stack{m_root.get()};
    while (!stack.empty()) {
        GridNode* node = stack.back();
        stack.pop_back();
        node->viewChildren.clear();
        node->viewChildren.reserve(node->children.size() + 1);
        // A child level with columns of its own shows its header row above its rows.
        GridLevel* own =
            node != m_root.get() && node->childLevel && node->childLevel->hasOwnColumns()
                ? node->childLevel.get()
                : nullptr;
        // Without a shown child there is no header either. Otherwise it takes place 0 and the
        // first shown child place 1, so viewRow is not the child's index in the tree.
        if (own && std::any_of(node->children.begin(), node->children.end(),
                               [this](const GridNode* c) { return shownByFilter(c); })) {
            GridNode* header = own->headerNode();
            header->viewParent = node;
            header->viewRow = 0;
            node->viewChildren.push_back(header);
        }
        for (GridNode* child : node->children) {
            if (!shownByFilter(child)) {
                // No viewParent also tells discard() that the view does not show this row, which
                // may then be freed at once.
                child->viewRow = -1;
                child->viewParent = nullptr;
                continue;
            }
            child->viewParent = node;
            child->viewRow = int(node->viewChildren.size());
            node->viewChildren.push_back(child);
            // A row that has and had no children has nothing to rebuild.
            if (!child->children.empty() || !child->viewChildren.empty())
                stack.push_back(child);
        }
    }
}

int Grid::viewColumnCount() const
{
    // The widest level decides, since levels share one set of view columns: with 3 columns on top
    // and 5 in one child level it is 5. At least 1, even with no columns set.
    int count = std::max(m_allLevels->columnCount(), m_root->childLevel->columnCount());
    forEachDescendant(m_root.get(), [&count](GridNode* n) {
        if (n->childLevel && n->childLevel->hasOwnColumns())
            count = std::max(count, n->childLevel->columnCount());
    });
    return std::max(count, 1);
}

// --- Sorting -------------------------------------------------------------------------------------

bool Grid::sortingKeptOnTopLevel() const
{
    return m_root->childLevel->hasOwnSorting();
}

void Grid::sortNow()
{
    applySorting();
}

void Grid::sortDueForAll()
{
    // A whole sort covers the rows noted singly, so their list is dropped. Nothing is posted here:
    // callers post the flush or sort at once.
    m_sortPending = true;
    m_sortWhole = true;
    m_sortChangedIds.clear();
}

void Grid::sortDueFor(const GridNode* node)
{
    // Past a few rows the whole sort costs less than placing each, and keeps no long list.
    constexpr size_t kPlacedRowsAtMost = 256;
    if (m_sortPending && m_sortWhole)
        return;
    // Entries are writes, not distinct rows: filling 3 cells each in 86 rows makes 258, and the
    // 257th turns it into a whole sort. placeRows() drops the repeats.
    if (m_sortChangedIds.size() >= kPlacedRowsAtMost) {
        sortDueForAll();
        return;
    }
    m_sortPending = true;
    // By id and not by pointer, since the row may be removed before the sort runs.
    m_sortChangedIds.push_back(node->id);
}

void Grid::applySorting()
{
    // Decided before the marks are reset. With nothing due, as when sortNow() is called on a quiet
    // grid, this is false and the whole tree is sorted.
    const bool placeOnly = m_sortPending && !m_sortWhole && !m_sortChangedIds.empty();
    const std::vector<int> changed = std::exchange(m_sortChangedIds, {});
    m_sortPending = false;
    m_sortWhole = false;
    if (placeOnly) {
        placeRows(changed);
        return;
    }
    // If no row changed place, the remembered positions still hold and the view needs no rebuild.
    if (sortUnder(m_root.get())) {
        rowsMoved();
        structureChanged();
    }
}

const GridLevel* Grid::sortingOf(const GridNode* parent) const
{
    const GridLevel* holder = parent->childLevel.get();
    // The parent's own level, or the shared one, says whether its children are sorted; the keys
    // come from the level its sortOwner() names.
    const GridLevel& level = holder ? *holder : *m_allLevels;
    return level.sorting() == GridLevel::SortingOn ? &level.sortOwner() : nullptr;
}

std::vector<GridSortKey> Grid::sortKeysOf(const GridLevel& owner) const
{
    std::vector<GridSortKey> keys;
    for (const auto& k : owner.m_sortKeys) {
        if (k.key.isEmpty())
            continue;
        GridSortKey key;
        key.key = k.key;
        // Looked up without registering: a sort key no cell uses gets -1.
        key.slot = slotOf(k.key);
        // A key with commas keeps its own slot and also lists its parts: "Name, Town" gives the
        // slots of Name and Town, trimmed of spaces.
        if (k.key.contains(QLatin1Char(','))) {
            for (const QString& part : k.key.split(QLatin1Char(',')))
                key.partSlots.push_back(slotOf(part.trimmed()));
        }
        key.descending = k.order == GridLevel::Descending;
        key.numeric = k.compare == GridLevel::CompareNumeric;
        keys.push_back(std::move(key));
    }
    return keys;
}

bool Grid::sortUnder(GridNode* top)
{
    bool changed = false;
    std::vector<GridNode*> stack{top};
    while (!stack.empty()) {
        GridNode* node = stack.back();
        stack.pop_back();
        if (node->children.size() > 1) {
            if (const GridLevel* owner = sortingOf(node)) {
                auto nodes = node->children.takeAll();
                // The sort stands first in the condition, so that it still runs after an earlier
                // list has changed.
                changed = sortGridNodes(nodes, sortKeysOf(*owner)) || changed;
                node->children.assign(std::move(nodes));
            }
        }
        // Goes on below a level that is not sorted: each list of children follows its own level,
        // and rows stay under their parent.
        for (GridNode* child : node->children) {
            if (!child->children.empty())
                stack.push_back(child);
        }
    }
    return changed;
}

void Grid::resumeSorting(GridLevel& level, const std::vector<int>& changedIds)
{
    // Switches the level on given the rows changed while it was off. The others must be in order
    // already, because placing compares the changed rows with them and does not sort them.
    level.m_sorting = GridLevel::SortingOn;
    // Rows out of order for other reasons: a whole sort.
    if (m_sortPending && (m_sortWhole || m_sortChangedIds.empty())) {
        applySorting();
        return;
    }
    // Rows noted by other sorted levels are placed in the same go, or resetting the mark would
    // lose them.
    std::vector<int> ids = std::exchange(m_sortChangedIds, {});
    m_sortPending = false;
    ids.insert(ids.end(), changedIds.begin(), changedIds.end());
    placeRows(ids);
}

void Grid::placeRows(const std::vector<int>& changedIds)
{
    std::unordered_map<GridNode*, std::vector<GridNode*>> byParent;
    std::unordered_set<const GridNode*> seen;
    for (int id : changedIds) {
        GridNode* node = m_byId.find(id);
        // Rows removed meanwhile drop out here, and a row written several times is placed once.
        if (node && !node->removed && seen.insert(node).second)
            byParent[node->parent].push_back(node);
    }
    bool changed = false;
    for (auto& [parent, nodes] : byParent) {
        if (const GridLevel* owner = sortingOf(parent); owner && parent->children.size() > 1) {
            // Taken out in list order, then put back where they belong, the others left alone.
            std::vector<std::pair<int, GridNode*>> byPlace;
            byPlace.reserve(nodes.size());
            for (GridNode* node : nodes)
                byPlace.emplace_back(parent->children.indexOf(node), node);
            std::sort(byPlace.begin(), byPlace.end());
            std::vector<const GridNode*> moved;
            std::vector<int> movedAt;
            std::vector<std::unique_ptr<GridNode>> taken;
            for (const auto& [at, node] : byPlace) {
                moved.push_back(node);
                movedAt.push_back(at);
                taken.push_back(parent->children.take(node));
            }
            GridChildList& staying = parent->children;
            // The places are indexes in the finished list. In A, B, C, D, if B now belongs last,
            // it leaves index 1 and gets place 3 among the staying A, C, D. Staying rows are asked
            // for by index and must not change meanwhile.
            const std::vector<int> places = placeGridNodes(
                moved, movedAt, staying.size(), [&](int i) { return staying.at(i); },
                sortKeysOf(*owner));
            std::vector<size_t> byTarget(taken.size());
            std::iota(byTarget.begin(), byTarget.end(), size_t(0));
            // Put back from the lowest place up, so that each index exists when its turn comes:
            // with two rows staying and places 0 and 3, inserting at 3 first would go past the
            // end.
            std::sort(byTarget.begin(), byTarget.end(),
                      [&](size_t a, size_t b) { return places[a] < places[b]; });
            for (size_t i : byTarget) {
                changed = changed || places[i] != movedAt[i];
                staying.insertAt(places[i], std::move(taken[i]));
            }
        }
        // The rows below a changed row are sorted whole, even if it kept its place or its own
        // level is not sorted.
        for (GridNode* node : nodes)
            changed = sortUnder(node) || changed;
    }
    if (changed) {
        rowsMoved();
        structureChanged();
    }
}

// --- Levels --------------------------------------------------------------------------------------

GridLevel& Grid::topLevel()
{
    return *m_root->childLevel;
}

GridLevel& Grid::childLevel(int row)
{
    GridNode* node = nodeAt(row);
    // Made on first asking. The row shows a header above its children only once this level has
    // columns of its own.
    if (!node->childLevel)
        node->childLevel = std::make_unique<GridLevel>(this, node);
    return *node->childLevel;
}

GridLevel& Grid::levelOfRow(int row)
{
    GridNode* node = nodeAt(row);
    if (node->parent == m_root.get())
        return topLevel();
    // The level belongs to the parent, so setting it up through one row affects its siblings too.
    if (!node->parent->childLevel)
        node->parent->childLevel = std::make_unique<GridLevel>(this, node->parent);
    return *node->parent->childLevel;
}

GridLevel& Grid::columnLevelOfRow(int row)
{
    return columnLevelOf(nodeAt(row));
}

GridLevel* Grid::levelHolding(const GridNode* node) const
{
    return node->parent ? node->parent->childLevel.get() : nullptr;
}

const GridLevel& Grid::columnLevelOf(const GridNode* node) const
{
    // Columns come from the nearest that has its own: the level holding the row, then the shared
    // level, then the top level, which answers even without columns. So there is a level for any
    // row, though perhaps with no columns.
    const GridLevel* holder = levelHolding(node);
    if (holder && holder->hasOwnColumns())
        return *holder;
    if (m_allLevels->hasOwnColumns())
        return *m_allLevels;
    return *m_root->childLevel;
}

GridLevel& Grid::columnLevelOf(const GridNode* node)
{
    return const_cast<GridLevel&>(std::as_const(*this).columnLevelOf(node));
}

GridLevel& Grid::headerLevel()
{
    // The same order as for a top row in columnLevelOf(), so that the header stands over the
    // columns its rows use.
    if (m_root->childLevel->hasOwnColumns())
        return *m_root->childLevel;
    if (m_allLevels->hasOwnColumns())
        return *m_allLevels;
    return *m_root->childLevel;
}

// --- Look ----------------------------------------------------------------------------------------

GridStyle& Grid::defaultStyle()
{
    touchStyles();
    return m_defaultStyle;
}

GridStyle& Grid::headerDefaultStyle()
{
    // Announces columnsChanged() rather than a repaint, unlike defaultStyle().
    touchColumns();
    return m_headerDefaultStyle;
}

QColor Grid::backColour() const
{
    return m_defaultStyle.backColour.value_or(kWhite);
}

void Grid::setBackColour(const QColor& colour)
{
    defaultStyle().backColour = colour;
}

QColor Grid::accentColour() const
{
    return m_defaultStyle.selectedBackColour.value_or(kLavender);
}

void Grid::setAccentColour(const QColor& colour)
{
    defaultStyle().selectedBackColour = colour;
}

QString Grid::displayTextOf(const GridNode* node, int slot, const GridLook& look) const
{
    const GridCellData* cell = node->cellAt(slot);
    if (!cell || !cell->value.isValid() || cell->value.isNull())
        return {};
    if (look.editKind == GridEditSettings::DropDown && look.list) {
        // The cell keeps the item's key and shows its text: a value "2" shows as the text of the
        // item with key "2". A key not in the list falls through and is shown as the value itself.
        const int item = look.list->indexOfKey(GridFormat::plainText(cell->value));
        if (item >= 0)
            return look.list->item(item).text;
    }
    return GridFormat::display(cell->value, look.format);
}

GridLook Grid::lookOf(const GridNode* node, int column, int* slot) const
{
    if (node->headerOf)
        return headerViewOf(*node->headerOf, column).look;
    GridLook look;
    const GridLevel& level = columnLevelOf(node);
    const GridLevel* holder = levelHolding(node);
    // Read through the const level: the writable style marks the grid to be drawn again, and a
    // paint that reads it would never end.
    const GridLevel& all = allLevels();
    // Later layers win: the grid's default, the shared level, the level holding the row, the
    // column, the row, the cell. A text colour set on a column thus gives way to one set on the
    // row, and that to the cell's own.
    look.overlay(&m_defaultStyle);
    look.overlay(&all.style());
    if (holder && holder != &all)
        look.overlay(&holder->style());
    // Stays -1 outside the row's columns, as when a child level has fewer than the view; no cell
    // is found then, and the caller gets -1 as well.
    int cellSlot = -1;
    if (column >= 0 && column < level.columnCount()) {
        look.overlay(&level.column(column).style());
        cellSlot = level.columnSlot(column);
    }
    // A row's picture stands in its first column only.
    look.overlay(node->rowStyle.get(), column == 0);
    if (const GridCellData* cell = node->cellAt(cellSlot))
        look.overlay(cell->style.get());
    if (slot)
        *slot = cellSlot;
    return look;
}

Grid::CellEdit Grid::editOf(const GridNode* node, int column) const
{
    // The styles in the order lookOf lays them over one another.
    CellEdit edit;
    // Takes just the kind of editor and how it starts, not the whole look. A layer added to
    // lookOf() must be added here too, or a cell would be edited otherwise than it is drawn.
    const auto take = [&edit](const GridStyle* style) {
        if (!style)
            return;
        if (style->edit.kind)
            edit.kind = *style->edit.kind;
        if (style->edit.start)
            edit.start = *style->edit.start;
    };
    const GridLevel& level = columnLevelOf(node);
    const GridLevel* holder = levelHolding(node);
    const GridLevel& all = allLevels();
    take(&m_defaultStyle);
    take(&all.style());
    if (holder && holder != &all)
        take(&holder->style());
    int cellSlot = -1;
    if (column >= 0 && column < level.columnCount()) {
        take(&level.column(column).style());
        cellSlot = level.columnSlot(column);
    }
    take(node->rowStyle.get());
    if (const GridCellData* cell = node->cellAt(cellSlot))
        take(cell->style.get());
    return edit;
}

Grid::CellView Grid::cellViewOf(const GridNode* node, int column) const
{
    if (node->headerOf)
        return headerViewOf(*node->headerOf, column);
    CellView view;
    int slot = -1;
    view.look = lookOf(node, column, &slot);
    const GridLook& look = view.look;
    const GridCellData* cell = node->cellAt(slot);
    if (cell)
        view.check = cell->check;
    view.selected = node->selected;
    view.picture = look.picture;
    // A check box cell draws its state alone: a value in the same cell is not shown as text.
    if (look.editKind == GridEditSettings::CheckBox)
        return view;
    view.text = displayTextOf(node, slot, look);
    // The list item's picture fills in only when no style gave one.
    if (look.editKind == GridEditSettings::DropDown && look.list && view.picture.isNull() && cell) {
        const int item = look.list->indexOfKey(GridFormat::plainText(cell->value));
        if (item >= 0)
            view.picture = look.list->item(item).picture;
    }
    return view;
}

Grid::CellView Grid::cellView(int row, int column) const
{
    return cellViewOf(nodeAt(row), column);
}

Grid::CellView Grid::headerView(int column) const
{
    return headerViewOf(const_cast<Grid*>(this)->headerLevel(), column);
}

Grid::CellView Grid::headerViewOf(const GridLevel& level, int column) const
{
    CellView view;
    view.header = true;
    GridLook& look = view.look;
    const GridLevel& all = allLevels();
    // Header cells have layers of their own; styles of rows and cells play no part.
    look.overlay(&m_headerDefaultStyle);
    look.overlay(&all.headerRowStyle());
    if (&level != &all)
        look.overlay(&level.headerRowStyle());
    // In a view of 5 columns, a child level with 3 gets blank header cells at 3 and 4, in the
    // header's look.
    if (column >= 0 && column < level.columnCount()) {
        const GridColumn& col = std::as_const(level).column(column);
        look.overlay(&col.headerStyle());
        view.text = col.caption();
    }
    view.picture = look.picture;
    return view;
}

void Grid::editorWrote(GridNode* node, int column, const QVariant& value, bool isCheck)
{
    // An editor can commit after its row was removed, when the current row changes; its text is
    // dropped here.
    if (node->removed)
        return;
    GridLevel& level = columnLevelOf(node);
    if (column < 0 || column >= level.columnCount())
        return;
    const int slot = level.columnSlot(column);
    if (isCheck)
        setCheckOf(node, slot, value.value<Qt::CheckState>());
    else
        setValueOf(node, slot, value);
    // Sent after the write but before any sort it made due, so the number is the row's place at
    // the time of editing.
    emit cellEdited(rowOfNode(node), column);
}
