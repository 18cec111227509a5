/*
 * Presents the grid's shown nodes to Qt views as a tree whose indexes carry the GridNode pointer
 * itself. The structure comes from viewParent, viewChildren and viewRow; content and looks are
 * asked of the grid on demand, and edits go back through editorWrote. Because the indexes hold raw
 * pointers, changes to the shown rows belong inside rebuild, which resets the model around them.
 * An invalid index stands for the grid's root in nodeOf, and so in the methods built on it.
 */
#include "platform/grid/GridItemModel.h"

#include "platform/grid/Grid.h"
#include "platform/grid/GridNode.h"

#include <QBrush>
#include <QFont>
#include <QScopeGuard>

GridItemModel::GridItemModel(Grid* grid) : QAbstractItemModel(grid), m_grid(grid) {}

GridNode* GridItemModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<GridNode*>(index.internalPointer()) : m_grid->root();
}

int GridItemModel::rowOf(const QModelIndex& index) const
{
    return index.isValid() ? m_grid->rowOfNode(nodeOf(index)) : -1;
}

QModelIndex GridItemModel::indexOfNode(const GridNode* node, int column) const
{
    // A node without a viewParent or with a negative viewRow is not shown and has no index.
    if (!node || node == m_grid->root() || !node->viewParent || node->viewRow < 0 || column < 0 ||
        column >= m_columns)
        return {};
    // Has to equal what index() makes for the same cell, so viewRow must be the node's position in
    // its parent's viewChildren.
    return createIndex(node->viewRow, column, const_cast<GridNode*>(node));
}

QModelIndex GridItemModel::indexOfRow(int row, int column) const
{
    return indexOfNode(m_grid->nodeAt(row), column);
}

QModelIndex GridItemModel::index(int row, int column, const QModelIndex& parent) const
{
    // Children hang from column 0 alone, the usual Qt convention; rowCount and hasChildren keep to
    // the same rule.
    if (parent.isValid() && parent.column() != 0)
        return {};
    const GridNode* node = nodeOf(parent);
    if (row < 0 || row >= int(node->viewChildren.size()) || column < 0 || column >= m_columns)
        return {};
    return createIndex(row, column, node->viewChildren[size_t(row)]);
}

QModelIndex GridItemModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const GridNode* parent = nodeOf(child)->viewParent;
    // Top-level rows have an invalid parent, which nodeOf maps back to the root.
    if (!parent || parent == m_grid->root())
        return {};
    return createIndex(parent->viewRow, 0, const_cast<GridNode*>(parent));
}

int GridItemModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(nodeOf(parent)->viewChildren.size());
}

int GridItemModel::columnCount(const QModelIndex&) const
{
    return m_columns;
}

bool GridItemModel::hasChildren(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return false;
    const GridNode* node = nodeOf(parent);
    // A row whose children are filled on expanding shows its expand button before they exist.
    return !node->viewChildren.empty() ||
           (parent.isValid() && node->childState == Grid::ChildrenToLoad);
}

QVariant GridItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    GridNode* node = nodeOf(index);
    if (role == Qt::EditRole) {
        const GridLevel& level = m_grid->columnLevelOf(node);
        // The row's level may have fewer columns than the model, and columnSlot would raise a
        // GridError for a column past its end.
        if (index.column() >= level.columnCount())
            return {};
        const GridCellData* cell = node->cellAt(level.columnSlot(index.column()));
        return cell ? cell->value : QVariant();
    }
    if (role == ListRowRole)
        return m_grid->rowOfNode(node);
    // The text and picture need the value formatted; the other roles need the look alone.
    if (role == Qt::DisplayRole)
        return m_grid->cellViewOf(node, index.column()).text;
    if (role == Qt::DecorationRole) {
        const QIcon picture = m_grid->cellViewOf(node, index.column()).picture;
        return picture.isNull() ? QVariant() : QVariant(picture);
    }
    if (role == SelectedRole)
        return node->selected;
    // lookOf also reports the cell's slot, which the check state needs; a row without data in that
    // slot reads as unchecked.
    int slot = -1;
    const GridLook look = m_grid->lookOf(node, index.column(), &slot);
    switch (role) {
    case Qt::CheckStateRole: {
        if (look.editKind != GridEditSettings::CheckBox)
            return {};
        const GridCellData* cell = node->cellAt(slot);
        return cell ? cell->check : Qt::Unchecked;
    }
    case Qt::BackgroundRole:
        return QBrush(look.backColour);
    case Qt::ForegroundRole:
        return QBrush(look.textColour);
    // No font is given unless the look changes it, which leaves the view's own font in force.
    case Qt::FontRole:
        return look.changesFont() ? QVariant(look.fontOver(QFont())) : QVariant();
    case Qt::TextAlignmentRole:
        return int(look.textAlignment);
    case SelectedBackRole:
        return look.selectedBackColour;
    case SelectedTextRole:
        return look.selectedTextColour;
    case EditorKindRole:
        return look.editKind;
    case EditStartRole:
        return look.editStart;
    default:
        return {};
    }
}

bool GridItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    // The widget is committing an edit: whatever the cellEdited handlers change, the rows it
    // shows are rebuilt after it has finished.
    m_grid->holdFlush(true);
    // Released on every way out, the refusal of other roles included, and only after dataChanged
    // has been emitted.
    const auto release = qScopeGuard([this] { m_grid->holdFlush(false); });
    if (role == Qt::CheckStateRole) {
        const auto check = Qt::CheckState(value.toInt());
        m_grid->editorWrote(nodeOf(index), index.column(), QVariant::fromValue(check), true);
    } else if (role == Qt::EditRole) {
        m_grid->editorWrote(nodeOf(index), index.column(), value, false);
    } else {
        return false;
    }
    emit dataChanged(index, index, {role});
    return true;
}

QVariant GridItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers count from 1: section 0 shows 1.
    if (orientation != Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    const Grid::CellView view = m_grid->headerView(section);
    switch (role) {
    case Qt::DisplayRole:
        return view.text;
    case Qt::DecorationRole:
        return view.picture.isNull() ? QVariant() : QVariant(view.picture);
    case Qt::TextAlignmentRole:
        return int(view.look.textAlignment);
    case Qt::BackgroundRole:
        return QBrush(view.look.backColour);
    case Qt::ForegroundRole:
        return QBrush(view.look.textColour);
    case Qt::ToolTipRole:
        return view.look.tip.isEmpty() ? QVariant() : QVariant(view.look.tip);
    default:
        return {};
    }
}

Qt::ItemFlags GridItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || nodeOf(index)->headerOf)
        return Qt::NoItemFlags; // a child level's header row is no row to select or edit
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Tested before the edit settings, so that a cell set to Never can still be opened. The stored
    // index is persistent and a model reset invalidates it, so the override ends with the next
    // rebuild.
    if (index == m_editOverride)
        return flags | Qt::ItemIsEditable;
    // The tree view asks every row's flags as it lays the rows out: the edit settings alone
    // are resolved, not the whole look.
    const Grid::CellEdit edit = m_grid->editOf(nodeOf(index), index.column());
    if (edit.start != GridEditSettings::Never) {
        // A check box cell is toggled in place, so it gets the checkable flag and no editor.
        if (edit.kind == GridEditSettings::CheckBox)
            flags |= Qt::ItemIsUserCheckable;
        else
            flags |= Qt::ItemIsEditable;
    }
    return flags;
}

void GridItemModel::rebuild(const std::function<void()>& change)
{
    // The reset has to begin before change touches nodes that indexes point to. The column count
    // is read after change, from the grid as it then is, and before endResetModel lets the views
    // ask again.
    beginResetModel();
    change();
    m_columns = m_grid->viewColumnCount();
    endResetModel();
}
