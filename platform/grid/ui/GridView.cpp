/*
 * Shows a Grid in a Qt tree view and carries the user's actions back to it. The grid holds the
 * rows, selection, current row, scroll positions and column widths; the view copies them into the
 * Qt widgets and returns keyboard, mouse, scroll and expand changes through the grid's "ByView"
 * calls. While m_syncing is set the view itself is changing the widgets, and the handlers that
 * test it leave the grid alone. Rows of child levels with columns of their own get their geometry
 * here, where visualRect, indexAt and drawRow must agree.
 */
#include "platform/grid/ui/GridView.h"

#include "platform/base/Twips.h"
#include "platform/grid/GridCellText.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/GridNode.h"
#include "platform/grid/ui/GridDelegate.h"
#include "platform/grid/ui/GridHeader.h"
#include "platform/grid/ui/ListNoticeLabel.h"

#include <QDrag>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

GridView::GridView(QWidget* parent) : QTreeView(parent), m_grid(new Grid(this))
{
    m_header = new GridHeader(*m_grid, this);
    setHeader(m_header);
    setModel(m_grid->itemModel());
    m_delegate = new GridDelegate(this);
    setItemDelegate(m_delegate);

    // Large lists: every row the same height, columns sized by the program, never by content.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::NoSelection);   // the grid keeps the selection
    setEditTriggers(QAbstractItemView::NoEditTriggers); // edits start by the cells' own rules
    setExpandsOnDoubleClick(false);
    setAutoScroll(false);
    setAnimated(false);
    setRootIsDecorated(true);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setMouseTracking(true);
    ListNoticeLabel::follow(*this);

    connect(m_grid, &Grid::viewRebuilt, this, &GridView::afterRebuild);
    connect(m_grid, &Grid::columnsChanged, this, &GridView::applyColumns);
    connect(m_grid, &Grid::repaintNeeded, this, [this] {
        viewport()->update();
        m_header->viewport()->update();
    });
    // Enabling updates makes Qt repaint the widget, so no update() is needed when redraw comes
    // back.
    connect(m_grid, &Grid::redrawChanged, this, [this](bool redraw) {
        viewport()->setUpdatesEnabled(redraw);
        m_header->setUpdatesEnabled(redraw);
    });
    connect(m_grid, &Grid::currentRowChanged, this, [this] {
        if (!m_syncing)
            syncCurrentIndex();
    });
    connect(m_grid, &Grid::scrollPositionsChanged, this, [this] {
        if (!m_syncing)
            applyScrollPositions();
    });
    // A reset makes the tree view drop its expanded branches and current index. The flag keeps the
    // resulting signals from reaching the grid as if the user had caused them, and stays set until
    // afterRebuild clears it.
    connect(m_grid->itemModel(), &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_syncing = true; });

    connect(m_header, &GridHeader::sectionClickedWithKind, this,
            [this](int section, GridHeaderClick kind) {
                emit headerClicked(&m_grid->headerLevel(), section, kind);
            });
    connect(m_header, &GridHeader::resizeFinished, this, [this](int section, int pixels) {
        GridLevel& level = m_grid->headerLevel();
        // The model can have more columns than the header level. Such a section has no column to
        // keep the width in, but the signal is still sent.
        if (section < level.columnCount())
            level.column(section).setWidth(Twips::fromPixels(pixels));
        emit columnResized(&level, section, pixels);
    });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (m_syncing)
            return;
        GridNode* node = m_grid->itemModel()->nodeOf(index);
        m_grid->expandedByView(node, true);
        m_grid->holdFlush(true); // still inside the tree view's expand
        // The guard ends the hold after the listeners of rowExpanded have run, on every way out of
        // the lambda.
        const auto release = qScopeGuard([this] { m_grid->holdFlush(false); });
        emit rowExpanded(m_grid->rowOfNode(node));
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (m_syncing)
            return;
        GridNode* node = m_grid->itemModel()->nodeOf(index);
        m_grid->expandedByView(node, false);
        m_grid->holdFlush(true);
        const auto release = qScopeGuard([this] { m_grid->holdFlush(false); });
        emit rowCollapsed(m_grid->rowOfNode(node));
    });
    // Both scroll bars share this handler, so a move of either one hands over both positions,
    // vertical first.
    auto scrolled = [this] {
        if (!m_syncing)
            m_grid->scrolledByView(verticalScrollBar()->value(), horizontalScrollBar()->value());
    };
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);

    // Comes after the connections, so that signals raised by this flush find their handlers.
    m_grid->flushView();
}

GridView::~GridView()
{
    // The grid (a child) outlives the view's own teardown; let go of its model first.
    setModel(nullptr);
}

// Relies on the constructor making the view the parent of its grid. A grid with another parent, or
// none, gives null.
GridView* GridView::viewOf(const Grid& grid)
{
    return qobject_cast<GridView*>(grid.parent());
}

// Takes either the grid or the view that shows it, and gives null for any other object.
Grid* GridView::gridOf(QObject* list)
{
    if (auto* grid = qobject_cast<Grid*>(list))
        return grid;
    if (auto* view = qobject_cast<GridView*>(list))
        return &view->grid();
    return nullptr;
}

// --- Keeping the widget in step with the grid ----------------------------------------------------

void GridView::afterRebuild()
{
    // Puts back what the reset took from the tree view. The scroll positions come last because the
    // scroll range depends on the columns and on which branches are open.
    m_syncing = true;
    m_dropRowId = 0;
    applyColumns();
    // The walk also goes into collapsed nodes, so a branch expanded inside a closed one is already
    // open when the user opens the outer one.
    std::vector<const GridNode*> stack{m_grid->root()};
    while (!stack.empty()) {
        const GridNode* node = stack.back();
        stack.pop_back();
        for (const GridNode* child : node->viewChildren) {
            // An expanded node without view children is opened only if its children are still to
            // be loaded; any other node without them has nothing to open.
            if (child->expanded &&
                (!child->viewChildren.empty() || child->childState == Grid::ChildrenToLoad))
                setExpanded(m_grid->itemModel()->indexOfNode(child), true);
            if (!child->viewChildren.empty())
                stack.push_back(child);
        }
    }
    syncCurrentIndex();
    applyScrollPositions();
    // Cleared rather than restored as in the other methods, because the flag was set by
    // modelAboutToBeReset and this is the end of that span.
    m_syncing = false;
}

void GridView::applyColumns()
{
    // The old value is restored at the end, so a call from afterRebuild leaves the flag set for
    // the steps that follow it there.
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    GridLevel& level = m_grid->headerLevel();
    const int count = model()->columnCount();
    // A width of 0 stands for both a hidden column and a section for which the header level has no
    // column; the loop below hides either.
    const auto shownWidth = [&](int section) {
        if (section >= level.columnCount())
            return 0;
        const GridColumn& column = std::as_const(level).column(section);
        return column.isVisible() ? Twips::toPixels(column.width()) : 0;
    };
    int lastShown = -1;
    int othersWidth = 0;
    if (m_lastColumnFills) {
        for (int section = 0; section < count; ++section) {
            if (shownWidth(section) > 0) {
                // Each shown section is added only when a later one turns up, so the last one is
                // left out of the sum. Widths 100, 0, 80 and 60 give othersWidth 180 and lastShown
                // 3.
                if (lastShown >= 0)
                    othersWidth += shownWidth(lastShown);
                lastShown = section;
            }
        }
    }
    for (int section = 0; section < count; ++section) {
        int pixels = shownWidth(section);
        const bool hidden = pixels <= 0;
        // With the widths above, a viewport of 400 stretches the last column to 220. In a viewport
        // of 200 only 20 would be left, so it keeps its own 60 and the view scrolls. When filling
        // is off lastShown stays -1 and no section matches.
        if (section == lastShown)
            pixels = std::max(pixels, viewport()->width() - othersWidth);
        // Visibility is set before the sizes are compared, because Qt reports size 0 for a hidden
        // section.
        m_header->setSectionHidden(section, hidden);
        if (!hidden && m_header->sectionSize(section) != pixels)
            m_header->resizeSection(section, pixels);
    }
    m_header->viewport()->update();
    m_syncing = wasSyncing;
}

void GridView::applyScrollPositions()
{
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    // A scroll bar cuts its value to its present range. Without carrying out the pending layout
    // first, a position far down a newly filled list would be lost.
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(m_grid->scrollPositionA());
    horizontalScrollBar()->setValue(m_grid->scrollPositionB());
    m_syncing = wasSyncing;
}

void GridView::syncCurrentIndex()
{
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    const int row = m_grid->currentRow();
    QModelIndex index;
    if (row >= 0) {
        // The remembered column may lie past the end after the columns have changed: column 5 of a
        // model with 3 becomes 2. The inner max keeps the upper bound at 0 for a model without
        // columns, since clamp needs ordered bounds.
        const int column = std::clamp(m_currentColumn, 0, std::max(0, model()->columnCount() - 1));
        index = m_grid->itemModel()->indexOfRow(row, column);
    }
    // With no current row the index is invalid and clears the cursor. NoUpdate moves the cursor
    // alone, as the selection belongs to the grid.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    viewport()->update();
    m_syncing = wasSyncing;
}

void GridView::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    m_grid->flushView();
    applyColumns();
}

void GridView::setLastColumnFillsView(bool fill)
{
    m_lastColumnFills = fill;
    applyColumns();
}

void GridView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    // Only a filling last column depends on the width of the view; otherwise the column widths
    // stand as they are.
    if (m_lastColumnFills)
        applyColumns();
}

void GridView::focusInEvent(QFocusEvent* event)
{
    // The item view makes its first row current on focus; the grid's current row stays as the
    // program left it.
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    QTreeView::focusInEvent(event);
    m_syncing = wasSyncing;
    syncCurrentIndex();
}

bool GridView::isCurrentCell(const GridNode* node, int column) const
{
    // The last test matters when there is no current row: a node with a row number of -1 would
    // otherwise match it.
    return column == m_currentColumn && m_grid->rowOfNode(node) == m_grid->currentRow() &&
           m_grid->currentRow() >= 0;
}

// --- Child levels with columns of their own --------------------------------------------------

const GridLevel* GridView::ownLevelOf(const QModelIndex& index) const
{
    // Null means that the tree view's own geometry holds for the row. A child level's header row
    // answers with the level it heads, other rows with the level that holds them, provided it has
    // its own columns and is not the level shown in the header.
    if (!index.isValid())
        return nullptr;
    const GridNode* node = m_grid->itemModel()->nodeOf(index);
    if (node->headerOf)
        return node->headerOf;
    const GridLevel* holder = m_grid->levelHolding(node);
    if (!holder || !holder->hasOwnColumns() || holder == &m_grid->headerLevel())
        return nullptr;
    return holder;
}

int GridView::indentOf(const GridNode* node) const
{
    // With an indentation of 20 pixels, a node of depth 1 starts at 40 when the root is decorated
    // and at 20 when it is not.
    return (node->depth() + (rootIsDecorated() ? 1 : 0)) * indentation();
}

namespace {
// The margins and picture sizes the delegate and the header draw with.
constexpr int kGridMargins = 2 * 3;
constexpr int kGridPicture = 16 + 3;
constexpr int kGridCheckBox = 13;
} // namespace

// With pictureRoom the space for a picture is counted even if the caption has none now. A text 50
// pixels wide needs 6 + 50 + 1 = 57, or 76 with the picture.
int GridView::captionWidth(int column, bool pictureRoom) const
{
    const Grid::CellView caption = m_grid->headerView(column);
    int width = kGridMargins;
    if (pictureRoom || !caption.picture.isNull())
        width += kGridPicture;
    if (!caption.text.isEmpty())
        width +=
            QFontMetrics(caption.look.fontOver(m_header->font())).horizontalAdvance(caption.text) +
            1;
    return width;
}

// The largest of the caption's width and the widths of the measured top-level rows; rows of child
// levels are not looked at. A sampleRows of 0 or less measures all top rows.
int GridView::contentWidth(int column, int sampleRows) const
{
    // Enough for the texts of every column of a large list; past it the widths start again.
    constexpr qsizetype kKeptAdvances = 200000;
    constexpr int kMargins = kGridMargins;
    constexpr int kPicture = kGridPicture;
    constexpr int kCheckBox = kGridCheckBox;
    // No column is made wider than the screen, however long a value; so a long value is
    // measured no further.
    const QScreen* shownOn = screen();
    const int widest = shownOn ? shownOn->availableGeometry().width() : 4096;
    // Rows repeat their texts (a grade, a day, a first name), and a list filled again shows
    // the texts it showed: a text is measured once in each font.
    qsizetype kept = 0;
    for (const Advances& advances : m_advances)
        kept += advances.widths.size();
    // Kept widths hold only for the font and the limit they were measured with, so a change of
    // either starts them again, as does growing past the bound.
    if (m_advancesBase != font() || m_advancesLimit != widest || kept > kKeptAdvances) {
        // The first is of the plain font: a look that changes nothing of the font.
        const QFont plainFont = GridLook().fontOver(font());
        m_advances.clear();
        m_advances.push_back(Advances{plainFont, QFontMetrics(plainFont), {}});
        m_advancesBase = font();
        m_advancesLimit = widest;
    }
    const auto advanceOf = [this, widest](const GridLook& look, const QString& text) {
        // The first entry is the plain font, so a look that leaves the font alone needs neither a
        // QFont of its own nor a search. The block above makes sure that this entry exists.
        auto in = m_advances.begin();
        if (look.changesFont()) {
            const QFont cellFont = look.fontOver(font());
            in = std::find_if(m_advances.begin(), m_advances.end(),
                              [&](const Advances& a) { return a.font == cellFont; });
            if (in == m_advances.end())
                in = m_advances.insert(m_advances.end(),
                                       Advances{cellFont, QFontMetrics(cellFont), {}});
        }
        auto found = in->widths.constFind(text);
        if (found == in->widths.cend())
            found = in->widths.insert(text, GridCellText::advance(text, in->metrics, widest));
        return *found;
    };
    const auto measure = [&](const Grid::CellView& cell) {
        int width = kMargins;
        // A check box cell counts as 6 + 13 = 19 pixels whatever text it holds; a header row of a
        // child level is measured by its caption instead.
        if (cell.look.editKind == GridEditSettings::CheckBox && !cell.header)
            return width + kCheckBox;
        if (!cell.picture.isNull())
            width += kPicture;
        return cell.text.isEmpty() ? width : width + advanceOf(cell.look, cell.text) + 1;
    };
    int width = captionWidth(column);
    const int rows = m_grid->topRowCount();
    // The division rounds down, so more rows than asked for can be measured: 1000 rows with a
    // sample of 300 give step 3 and 334 rows, while 500 rows give step 1 and all 500.
    const int step = sampleRows > 0 && rows > sampleRows ? rows / sampleRows : 1;
    for (int i = 0; i < rows; i += step)
        width = std::max(width, measure(m_grid->cellView(m_grid->topRow(i), column)));
    // The cells of column 0 start after the indentation, which comes on top of the widest content.
    if (column == 0 && rootIsDecorated())
        width += indentation();
    return width;
}

QRect GridView::visualRect(const QModelIndex& index) const
{
    const GridLevel* level = ownLevelOf(index);
    if (!level)
        return QTreeView::visualRect(index);
    // The tree view places the row; its column 0 may be narrower than the indentation, so
    // only its top and height count.
    const QRect row = QTreeView::visualRect(index.sibling(index.row(), 0));
    // An empty rectangle answers for a row that is not laid out and for a column the level does
    // not have.
    if (row.height() <= 0 || index.column() >= level->columnCount())
        return {};
    // With a scroll offset of 10, an indentation of 40 and a first column of 100 pixels, the
    // second column starts at 130. Hidden columns take no room.
    int x = -horizontalOffset() + indentOf(m_grid->itemModel()->nodeOf(index));
    for (int c = 0; c < index.column(); ++c) {
        const GridColumn& column = level->column(c);
        if (column.isVisible())
            x += Twips::toPixels(column.width());
    }
    const GridColumn& column = level->column(index.column());
    const int width = column.isVisible() ? Twips::toPixels(column.width()) : 0;
    return QRect(x, row.top(), width, row.height());
}

QModelIndex GridView::indexAt(const QPoint& point) const
{
    // The tree view finds the right row, but its column follows the main header, so the column is
    // worked out again from the level's own widths, as in visualRect.
    const QModelIndex index = QTreeView::indexAt(point);
    const GridLevel* level = ownLevelOf(index);
    if (!level)
        return index;
    int x = -horizontalOffset() + indentOf(m_grid->itemModel()->nodeOf(index));
    if (point.x() < x)
        return index.sibling(index.row(), 0); // the indentation: its expand button
    for (int c = 0; c < level->columnCount(); ++c) {
        const GridColumn& column = level->column(c);
        if (!column.isVisible())
            continue;
        x += Twips::toPixels(column.width());
        if (point.x() < x)
            return index.sibling(index.row(), c);
    }
    // To the right of the last column there is no cell, although the row is there; rowAt therefore
    // asks the tree view instead.
    return {};
}

void GridView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const
{
    const GridLevel* level = ownLevelOf(index);
    if (!level) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    const GridNode* node = m_grid->itemModel()->nodeOf(index);
    const QRect row = option.rect;
    // The level's columns may end before the row does, so the whole row gets the background first.
    painter->fillRect(row, m_grid->backColour());
    const int indent = indentOf(node);
    drawBranches(painter, QRect(-horizontalOffset(), row.top(), indent, row.height()), index);
    QStyleOptionViewItem cellOption = option;
    // Both counts bound the loop, since a sibling past the model's last column would be an invalid
    // index.
    for (int c = 0; c < level->columnCount() && c < model()->columnCount(); ++c) {
        const QModelIndex cell = index.sibling(index.row(), c);
        // Taking the rectangle from visualRect keeps the painted cells where indexAt finds them. A
        // hidden column has width 0 and is skipped.
        const QRect rect = visualRect(cell);
        if (rect.width() <= 0)
            continue;
        cellOption.rect = rect;
        itemDelegate()->paint(painter, cellOption, cell);
    }
}

// --- Points --------------------------------------------------------------------------------------

QPointF GridView::twipsOf(const QPoint& viewportPos) const
{
    // Positions given to the program count from the corner of the view, header included: with a
    // header 25 pixels high, the top of the viewport is at 25. hitTest expects the same origin.
    const QPoint own = viewport()->mapTo(this, viewportPos);
    return QPointF(Twips::fromPixels(own.x()), Twips::fromPixels(own.y()));
}

bool GridView::overExpandButton(const QModelIndex& index, const QPoint& viewportPos) const
{
    if (!index.isValid() || index.column() != 0)
        return false;
    const int start = columnViewportPosition(0);
    // The whole indentation counts as the button, not just its drawn sign. Unscrolled and with an
    // indentation of 40, x from 0 to 39 is the button and 40 is already the cell.
    return viewportPos.x() >= start && viewportPos.x() < visualRect(index).left();
}

int GridView::rowAt(int x, int y)
{
    m_grid->flushView();
    const QPoint point = viewport()->mapFrom(this, QPoint(x, y));
    if (!viewport()->rect().contains(point))
        return -1;
    return m_grid->itemModel()->rowOf(QTreeView::indexAt(point)); // the row, any column
}

GridHit GridView::hitTest(double xTwips, double yTwips)
{
    m_grid->flushView();
    GridHit hit;
    const QPoint point(Twips::toPixels(xTwips), Twips::toPixels(yTwips));
    if (!m_header->isHidden() && m_header->geometry().contains(point)) {
        hit.code = GridHit::Header;
        // The column is -1 to the right of the last section, while the code still says Header.
        hit.column = m_header->logicalIndexAt(m_header->mapFrom(this, point));
        return hit;
    }
    const QPoint vp = viewport()->mapFrom(this, point);
    if (!viewport()->rect().contains(vp))
        return hit;
    const QModelIndex index = indexAt(vp);
    if (!index.isValid())
        return hit;
    GridNode* node = m_grid->itemModel()->nodeOf(index);
    hit.row = m_grid->rowOfNode(node);
    hit.column = index.column();
    // The header row of a child level reports Header too, but with its row number filled in, which
    // tells it from the grid's own header.
    if (node->headerOf) {
        hit.code = GridHit::Header;
        return hit;
    }
    // Must come before the cell tests, because indexAt gives column 0 for a point in the
    // indentation.
    if (overExpandButton(index, vp)) {
        hit.code = GridHit::ExpandButton;
        return hit;
    }
    const Grid::CellView view = m_grid->cellViewOf(node, index.column());
    const QRect cell = visualRect(index);
    if (view.look.editKind == GridEditSettings::CheckBox) {
        hit.code = GridDelegate::checkBoxRect(cell, view.look.textAlignment).contains(vp)
                       ? GridHit::CellCheckBox
                       : GridHit::Cell;
        return hit;
    }
    QRect inner = cell.adjusted(3, 0, -3, 0);
    hit.code = GridHit::Cell;
    if (!view.picture.isNull()) {
        const Qt::Alignment align = view.look.pictureAlignment;
        const QRect picture =
            QStyle::alignedRect(Qt::LeftToRight, align | Qt::AlignVCenter, QSize(16, 16), inner);
        if (picture.contains(vp)) {
            hit.code = GridHit::CellPicture;
            return hit;
        }
        // Only a picture at the left pushes the text aside. In other places the two may overlap,
        // and the picture wins because it is tested first.
        if ((align & Qt::AlignLeft) && !view.text.isEmpty())
            inner.setLeft(picture.right() + 3);
    }
    if (!view.text.isEmpty()) {
        const int width = GridCellText::advance(view.text, fontMetrics(), inner.width());
        const QRect text =
            QStyle::alignedRect(Qt::LeftToRight, view.look.textAlignment | Qt::AlignVCenter,
                                QSize(width, inner.height()), inner);
        if (text.contains(vp))
            hit.code = GridHit::CellText;
    }
    return hit;
}

// --- Selection and the cell cursor ---------------------------------------------------------------

void GridView::selectRange(GridNode* from, GridNode* to, bool clearOthers)
{
    GridItemModel* model = m_grid->itemModel();
    QModelIndex first = model->indexOfNode(from);
    QModelIndex last = model->indexOfNode(to);
    // Without a place in the model for both ends there is no range to walk, so the target alone is
    // selected.
    if (!first.isValid() || !last.isValid()) {
        m_grid->selectionSetByView({to}, clearOthers);
        return;
    }
    // The walk goes downwards only, so the upper row has to come first; the range may have been
    // drawn from bottom to top.
    if (visualRect(first).top() > visualRect(last).top())
        std::swap(first, last);
    std::vector<GridNode*> nodes;
    // indexBelow follows the rows as laid out, so children of collapsed rows stay out of the
    // range.
    for (QModelIndex i = first; i.isValid(); i = indexBelow(i)) {
        nodes.push_back(model->nodeOf(i));
        if (i == last)
            break;
    }
    m_grid->selectionSetByView(nodes, clearOthers);
}

void GridView::selectByClick(GridNode* node, Qt::KeyboardModifiers modifiers)
{
    m_pendingSingleSelectId = 0;
    if (modifiers & Qt::ShiftModifier) {
        // The anchor is kept as an id because row numbers shift. If its row is gone, the range
        // shrinks to the clicked row. Shift does not move the anchor: after a click on row 2,
        // Shift on row 5 selects 2 to 5, and Shift on row 3 then selects 2 to 3.
        const int anchorRow = m_grid->rowOfId(m_anchorId);
        GridNode* anchor = anchorRow >= 0 ? m_grid->nodeAt(anchorRow) : node;
        selectRange(anchor, node, !(modifiers & Qt::ControlModifier));
    } else if (modifiers & Qt::ControlModifier) {
        m_grid->setRowSelected(m_grid->rowOfNode(node), !node->selected);
        m_anchorId = node->id;
    } else {
        // Pressing one of several selected rows may start a drag of them all; the others are
        // let go only when the button comes up without a drag.
        if (node->selected && m_grid->selectedCount() > 1)
            m_pendingSingleSelectId = node->id;
        else
            m_grid->selectionSetByView({node}, true);
        m_anchorId = node->id;
    }
    m_grid->currentSetByView(node);
}

void GridView::moveCellCursor(int step)
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    const GridNode* node = m_grid->nodeAt(row);
    const int count = model()->columnCount();
    // The cursor moves in the order shown on screen, which may differ from the column numbers.
    // Hidden and unfocusable columns are stepped over, and if none is left in that direction the
    // cursor stays.
    int visual = m_header->visualIndex(m_currentColumn);
    for (int v = visual + step; v >= 0 && v < count; v += step) {
        const int column = m_header->logicalIndex(v);
        if (m_header->isSectionHidden(column))
            continue;
        if (!m_grid->cellViewOf(node, column).look.focusable)
            continue;
        m_currentColumn = column;
        syncCurrentIndex();
        scrollTo(currentIndex());
        return;
    }
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    // Changes made by syncCurrentIndex and a cleared index end here; what follows would otherwise
    // select rows the user never chose.
    if (m_syncing || !current.isValid())
        return;
    // The cursor moved by the keyboard.
    GridNode* node = m_grid->itemModel()->nodeOf(current);
    // A cell that cannot take the focus leaves the remembered column alone, though its row still
    // becomes current.
    if (m_grid->cellViewOf(node, current.column()).look.focusable)
        m_currentColumn = current.column();
    // Qt passes no key state along with this call, so it is asked for here. Ctrl alone moves the
    // current row and leaves selection and anchor as they were.
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    if (modifiers & Qt::ShiftModifier) {
        const int anchorRow = m_grid->rowOfId(m_anchorId);
        selectRange(anchorRow >= 0 ? m_grid->nodeAt(anchorRow) : node, node,
                    !(modifiers & Qt::ControlModifier));
    } else if (!(modifiers & Qt::ControlModifier)) {
        m_grid->selectionSetByView({node}, true);
        m_anchorId = node->id;
    }
    m_grid->currentSetByView(node);
    scrollTo(current);
    emit userSelectionChanged();
}

// --- Editing -------------------------------------------------------------------------------------

void GridView::toggleCheck(const QModelIndex& index)
{
    const Grid::CellView view =
        m_grid->cellViewOf(m_grid->itemModel()->nodeOf(index), index.column());
    // With three states the order is unchecked, partial, checked, unchecked. With two, a partial
    // box becomes checked.
    Qt::CheckState next = view.check == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    if (view.look.threeStates && view.check == Qt::Unchecked)
        next = Qt::PartiallyChecked;
    bool cancel = false;
    // Listeners answer through the pointer before emit returns, so they have to be connected
    // directly, not queued.
    emit checkToggling(m_grid->itemModel()->rowOf(index), index.column(), next, &cancel);
    if (cancel)
        return;
    model()->setData(index, next, Qt::CheckStateRole);
}

bool GridView::beginEdit(const QModelIndex& index, bool forceText)
{
    if (!index.isValid())
        return false;
    bool cancel = false;
    emit editStarting(m_grid->itemModel()->rowOf(index), index.column(), &cancel);
    if (cancel)
        return false;
    // The forced text editor and the model's override apply to this one edit() call and are taken
    // back whether or not an editor opened, so later edits follow the cell's own settings.
    m_delegate->forceTextEditor(forceText);
    m_grid->itemModel()->setEditOverride(index);
    // Qt treats AllEditTriggers as a forced edit, which gets past the NoEditTriggers set in the
    // constructor.
    const bool started = edit(index, QAbstractItemView::AllEditTriggers, nullptr);
    m_grid->itemModel()->setEditOverride({});
    m_delegate->forceTextEditor(false);
    return started;
}

void GridView::editRowText(int row)
{
    m_grid->flushView();
    m_grid->nodeAt(row); // raises for a missing row
    const QModelIndex index = m_grid->itemModel()->indexOfRow(row, 0);
    // The cell is brought into view first, so that the editor opens over a visible cell.
    scrollTo(index);
    beginEdit(index, true);
}

void GridView::editCell(int row, int column)
{
    m_grid->flushView();
    m_grid->cell(row, column); // raises for a missing row or column
    const QModelIndex index = m_grid->itemModel()->indexOfRow(row, column);
    scrollTo(index);
    beginEdit(index, false);
}

// --- Mouse and keys ------------------------------------------------------------------------------

void GridView::mousePressEvent(QMouseEvent* event)
{
    m_grid->flushView();
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const QPointF twips = twipsOf(pos);
    // Only presses on the expand button reach the tree view. For cells its own handling of current
    // index and selection is left out, and selectByClick does that work.
    if (overExpandButton(index, pos)) {
        QTreeView::mousePressEvent(event);
    } else if (GridNode* header = index.isValid() ? m_grid->itemModel()->nodeOf(index) : nullptr;
               header && header->headerOf) {
        // The header row of a child level: a click on its column, as on the grid's header.
        emit headerClicked(const_cast<GridLevel*>(header->headerOf), index.column(),
                           gridHeaderClick(event->button(), event->modifiers()));
    } else if (event->button() == Qt::LeftButton && index.isValid()) {
        setFocus(Qt::MouseFocusReason);
        GridNode* node = m_grid->itemModel()->nodeOf(index);
        // Has to be read before selectByClick, which makes the row current; afterwards a first
        // click would look like a click on the cell that was already current.
        const bool wasCurrentCell = isCurrentCell(node, index.column());
        const Grid::CellView view = m_grid->cellViewOf(node, index.column());
        selectByClick(node, event->modifiers());
        if (view.look.focusable)
            m_currentColumn = index.column();
        syncCurrentIndex();
        emit userSelectionChanged();
        const int kind = view.look.editKind;
        const int start = view.look.editStart;
        // A click with Ctrl, Shift or another modifier only selects. Cells set to CurrentCell
        // start on the second click, that is, when the cell was current before this press.
        if (event->modifiers() == Qt::NoModifier) {
            if (kind == GridEditSettings::CheckBox &&
                (start == GridEditSettings::SingleClick ||
                 (start == GridEditSettings::CurrentCell && wasCurrentCell)))
                toggleCheck(index);
            else if (kind == GridEditSettings::DropDown && start == GridEditSettings::SingleClick)
                beginEdit(index, false);
            else if (start == GridEditSettings::CurrentCell && wasCurrentCell)
                beginEdit(index, false);
        }
    }
    // Sent for every press, also on headers and expand buttons, and after selection and editing
    // have been dealt with, so listeners see the new state.
    emit mouseDown(event->button(), event->modifiers(), twips.x(), twips.y());
}

void GridView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // The button came up without a drag, so the selection shrinks to the pressed row. It is looked
    // up by id because it may have moved or gone since the press.
    if (m_pendingSingleSelectId && event->button() == Qt::LeftButton) {
        const int row = m_grid->rowOfId(m_pendingSingleSelectId);
        if (row >= 0) {
            m_grid->selectionSetByView({m_grid->nodeAt(row)}, true);
            emit userSelectionChanged();
        }
    }
    m_pendingSingleSelectId = 0;
    // Depending on the style, Qt opens a branch on the press or on the release, so the tree view
    // needs both for the button.
    if (overExpandButton(indexAt(pos), pos))
        QTreeView::mouseReleaseEvent(event);
    const QPointF twips = twipsOf(pos);
    emit mouseUp(event->button(), event->modifiers(), twips.x(), twips.y());
}

void GridView::mouseMoveEvent(QMouseEvent* event)
{
    // The tree view's handler is not called, so Qt starts no selection by dragging. Mouse tracking
    // is on, so this also runs with no button held.
    const QPointF twips = twipsOf(event->position().toPoint());
    emit mouseMove(event->buttons(), event->modifiers(), twips.x(), twips.y());
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (overExpandButton(index, pos)) {
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    // Qt sends the second press of a double click here and not to mousePressEvent, so it neither
    // selects nor toggles anything.
    if (index.isValid())
        emit rowDoubleClicked(m_grid->itemModel()->rowOf(index), index.column());
}

bool GridView::opensCurrentEditor(const QKeyEvent& key) const
{
    if (key.modifiers() != Qt::NoModifier)
        return false;
    if (key.key() != Qt::Key_F2 && key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
        return false;
    const QModelIndex current = currentIndex();
    if (editing() || !current.isValid() || m_grid->currentRow() < 0)
        return false;
    const Grid::CellView view =
        m_grid->cellViewOf(m_grid->itemModel()->nodeOf(current), current.column());
    // These conditions must match the F2 and Enter cases in keyPressEvent; if they were wider, a
    // key would be taken from the menu bar and then do nothing.
    return view.look.editStart != GridEditSettings::Never &&
           view.look.editKind != GridEditSettings::CheckBox;
}

bool GridView::event(QEvent* event)
{
    // A key that opens the current cell's editor is the cell's before it is a shortcut of the
    // window's menu bar (F2 is the member browser's there).
    if (event->type() == QEvent::ShortcutOverride) {
        m_grid->flushView();
        if (opensCurrentEditor(*static_cast<QKeyEvent*>(event))) {
            // Accepting the override makes Qt deliver the key as an ordinary key press, which then
            // reaches keyPressEvent.
            event->accept();
            return true;
        }
    }
    return QTreeView::event(event);
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    m_grid->flushView();
    const QModelIndex current = currentIndex();
    if (current.isValid() && m_grid->currentRow() >= 0 && event->modifiers() == Qt::NoModifier) {
        const Grid::CellView view =
            m_grid->cellViewOf(m_grid->itemModel()->nodeOf(current), current.column());
        const bool editable = view.look.editStart != GridEditSettings::Never;
        const bool checkBox = view.look.editKind == GridEditSettings::CheckBox;
        switch (event->key()) {
        case Qt::Key_Space:
            if (checkBox && editable) {
                toggleCheck(current);
                return;
            }
            break;
        case Qt::Key_F2:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // If no editor opens, because a listener cancelled or Qt refused, the key goes on to
            // the tree view.
            if (!checkBox && editable && beginEdit(current, false))
                return;
            break;
        case Qt::Key_Left:
            // Left and Right end here even when the cursor cannot move, so without modifiers they
            // do not collapse or expand the current row.
            moveCellCursor(-1);
            return;
        case Qt::Key_Right:
            moveCellCursor(1);
            return;
        default:
            break;
        }
    }
    // The remaining keys, such as Up and Down, move Qt's current index, and currentChanged passes
    // that on to the grid.
    QTreeView::keyPressEvent(event);
}

// --- Drag and drop -------------------------------------------------------------------------------

void GridView::setAcceptsDrops(bool accept)
{
    setAcceptDrops(accept);
    viewport()->setAcceptDrops(accept);
}

void GridView::startRowDrag()
{
    // The press was the start of a drag, so the release must not cut the selection down to one
    // row.
    m_pendingSingleSelectId = 0;
    // exec() runs an event loop in which the drag object may be deleted; the QPointer then turns
    // null and deleteLater is skipped.
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(new QMimeData);
    Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction;
    // Listeners fill the still empty mime data and may change the allowed actions before the drag
    // begins.
    emit dragStarting(drag, &allowed);
    const Qt::DropAction result = drag->exec(allowed, Qt::CopyAction);
    if (drag)
        drag->deleteLater();
    emit dragCompleted(result);
}

void GridView::handleDrag(QDropEvent* event, DragPhase phase)
{
    const QPoint pos = event->position().toPoint();
    const QPointF twips = twipsOf(pos);
    // Starts as IgnoreAction, so a drag that no listener answers is refused.
    Qt::DropAction effect = Qt::IgnoreAction;
    emit dragOver(event->mimeData(), &effect, event->buttons(), event->modifiers(), twips.x(),
                  twips.y(), phase);
    // The mark is worked out anew for each event, with 0 meaning no row. It needs an accepted
    // effect as well as the grid's highlight setting.
    m_dropRowId = 0;
    if (effect != Qt::IgnoreAction && m_grid->dropHighlight() == Grid::HighlightDropRow) {
        const QModelIndex index = indexAt(pos);
        if (index.isValid())
            m_dropRowId = m_grid->itemModel()->nodeOf(index)->id;
    }
    viewport()->update();
    if (effect != Qt::IgnoreAction) {
        // The listener's choice is set before accept(); acceptProposedAction() would bring back
        // the action proposed by the source.
        event->setDropAction(effect);
        event->accept();
    } else {
        event->ignore();
    }
}

void GridView::dragEnterEvent(QDragEnterEvent* event)
{
    m_grid->flushView();
    handleDrag(event, DragPhase::Enter);
}

void GridView::dragMoveEvent(QDragMoveEvent* event)
{
    handleDrag(event, DragPhase::Over);
}

void GridView::dragLeaveEvent(QDragLeaveEvent* event)
{
    Qt::DropAction effect = Qt::IgnoreAction;
    // Leaving carries no data or position, so listeners get null and -1, -1 and should go by the
    // phase. The effect they set is not used.
    emit dragOver(nullptr, &effect, Qt::NoButton, Qt::NoModifier, -1, -1, DragPhase::Leave);
    m_dropRowId = 0;
    viewport()->update();
    event->accept();
}

void GridView::dropEvent(QDropEvent* event)
{
    const QPointF twips = twipsOf(event->position().toPoint());
    // Cleared before the signal, so a repaint while the listeners run no longer finds a drop row.
    m_dropRowId = 0;
    viewport()->update();
    emit dropped(event->mimeData(), event->dropAction(), event->buttons(), event->modifiers(),
                 twips.x(), twips.y());
    event->accept();
}
