// The tree-list grid widget: a QTreeView that shows a Grid through its item model, keeps the
// grid's current row, selection, expanded rows and scroll positions, edits cells in place, and
// raises the grid's events (mouse in twips, header clicks with their kind, column resize,
// expanding, drag and drop).
#pragma once

#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridHeaderClick.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QTreeView>
#include <vector>

class GridDelegate;
class GridHeader;
class QDrag;
class QMimeData;

// What lies under a point.
struct GridHit
{
    enum Code
    {
        Nowhere,
        Header,
        ExpandButton,
        Cell, // over the cell, away from its picture and text
        CellPicture,
        CellCheckBox,
        CellText,
    };
    Code code = Nowhere;
    int row = -1; // the list row
    int column = -1;
};

class GridView : public QTreeView
{
    Q_OBJECT

public:
    enum class DragPhase
    {
        Enter,
        Leave,
        Over
    };
    Q_ENUM(DragPhase)

    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    Grid& grid() const { return *m_grid; }
    // A cell's editor is open and its edit not yet ended.
    bool editing() const { return state() == QAbstractItemView::EditingState; }
    static GridView* viewOf(const Grid& grid); // the widget showing a grid, or null
    // The grid of a list handed over as either the grid or its view; null for anything else.
    static Grid* gridOf(QObject* list);

    // Points are in the widget's own coordinates, as its mouse events give them.
    int rowAt(int x, int y); // pixels; -1 when no row is there
    GridHit hitTest(double xTwips, double yTwips);
    void editRowText(int row);
    void editCell(int row, int column);
    void startRowDrag();               // drags start only on request
    void setAcceptsDrops(bool accept); // drags over the grid reach dragOver/dropped

    int currentColumn() const { return m_currentColumn; } // the column of the cell cursor

    // The last shown column is drawn at least as wide as the room the others leave, for lists
    // of one column of names whose stored width would cut them.
    void setLastColumnFillsView(bool fill);

    // The width in pixels that shows a column of the header's level whole: its caption with the
    // header picture, and the widest cell among at most sampleRows top rows spread evenly over
    // the list (so a long list is measured at a bounded cost), a cell counting no wider than
    // the screen. Column 0 adds the indentation.
    int contentWidth(int column, int sampleRows = 500) const;
    // The width in pixels that shows a column's caption whole, with its header picture; with
    // pictureRoom, with room for a picture it has not now (the sort picture a click puts there).
    int captionWidth(int column, bool pictureRoom = false) const;

    // For the delegate.
    int dropHighlightId() const { return m_dropRowId; } // the row id, 0 for none
    bool isCurrentCell(const GridNode* node, int column) const;

    // Rows of a child level with columns of its own lay out by that level's widths, from
    // their indentation, under a header row of their own.
    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;

signals:
    // x and y in twips. A press or release names the one button that changed; a move names
    // the buttons held down.
    void mouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y);
    void mouseUp(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y);
    void mouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y);
    void rowDoubleClicked(int row, int column);
    // An in-place edit of a cell (or of a row's text, column 0) is about to open its editor;
    // set cancel to keep it closed.
    void editStarting(int row, int column, bool* cancel);
    // A click is about to change a check box cell to `next`; set cancel to leave it as it is.
    void checkToggling(int row, int column, Qt::CheckState next, bool* cancel);
    // A key went down inside an open cell editor, before the editor takes it.
    void editorKeyPressed(int key);
    // A resize ends with a click too.
    void headerClicked(GridLevel* level, int column, GridHeaderClick kind);
    void columnResized(GridLevel* level, int column, int widthPixels);
    void
    rowExpanded(int row); // the expand event: load the children of a row marked ChildrenToLoad here
    void rowCollapsed(int row);
    void userSelectionChanged(); // the user changed the selection or the current row
    // The drag that startRowDrag begins: put the data into drag's mime data, choose the
    // allowed effects and the drag pointer; then the drag runs and reports how it ended.
    void dragStarting(QDrag* drag, Qt::DropActions* allowed);
    void dragCompleted(Qt::DropAction effect);
    // Something is dragged over the grid, entering, leaving or moving over it; set effect to
    // accept it. The row under the pointer is highlighted while dropHighlight() asks for it.
    void dragOver(const QMimeData* data, Qt::DropAction* effect, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers modifiers, double x, double y, DragPhase phase);
    void dropped(const QMimeData* data, Qt::DropAction effect, Qt::MouseButtons buttons,
                 Qt::KeyboardModifiers modifiers, double x, double y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    void afterRebuild();
    void applyColumns();
    void applyScrollPositions();
    void syncCurrentIndex();
    void toggleCheck(const QModelIndex& index);
    bool beginEdit(const QModelIndex& index, bool forceText);
    // Whether the key opens the current cell's editor (F2, Return, Enter on an editable cell).
    bool opensCurrentEditor(const QKeyEvent& key) const;
    void selectByClick(GridNode* node, Qt::KeyboardModifiers modifiers);
    void selectRange(GridNode* from, GridNode* to, bool clearOthers);
    bool overExpandButton(const QModelIndex& index, const QPoint& viewportPos) const;
    QPointF twipsOf(const QPoint& viewportPos) const;
    void handleDrag(QDropEvent* event, DragPhase phase);
    void moveCellCursor(int step);
    const GridLevel* ownLevelOf(const QModelIndex& index) const;
    int indentOf(const GridNode* node) const;

    Grid* m_grid;
    GridDelegate* m_delegate;
    GridHeader* m_header;
    int m_currentColumn = 0;
    bool m_lastColumnFills = false;
    // Row ids, not pointers: rows may go between two events.
    int m_anchorId = 0;
    int m_pendingSingleSelectId = 0;
    int m_dropRowId = 0;
    bool m_syncing = false;
    // Texts' widths in each font the cells show them in, kept from fit to fit: a list filled
    // again shows mostly the texts it showed, and shaping a text is the dearest part of a fit.
    struct Advances
    {
        QFont font;
        QFontMetrics metrics;
        QHash<QString, int> widths;
    };
    mutable std::vector<Advances> m_advances;
    mutable QFont m_advancesBase;
    mutable int m_advancesLimit = 0;
};
