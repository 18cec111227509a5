// A cell of the grid addressed by row and column (or key), or a header cell. The handle follows
// its row by the row's id, so it stays with the row through sorting and edits elsewhere; once
// the row is removed it reads as empty, ignores writes and raises GridError for its style or
// level, and never reaches freed memory.
#pragma once

#include <QString>
#include <QVariant>
#include <memory>

class Grid;
class GridLevel;
class GridStyle;
struct GridNode;

class GridCell
{
public:
    bool isHeader() const { return m_rowId == 0; }
    int row() const;                        // list row; -1 for a header cell
    int column() const { return m_column; } // -1 for a value kept under a key only
    GridLevel& level() const;

    // The value as text ("" when there is none); a header cell's text is the caption.
    QString text() const;
    void setText(const QString& text);
    QVariant value() const;
    void setValue(const QVariant& value);
    bool hasValue() const;
    void clearValue();
    QString displayText() const; // as the cell shows it, through its display format

    // A cell with a check box; partly checked shows it blank.
    Qt::CheckState check() const;
    void setCheck(Qt::CheckState check);

    GridStyle& style();    // the cell's own style
    bool hasStyle() const; // a row cell given a style, its own or shared
    // The cell shows `style`, shared with the other cells given it, so that many cells that look
    // the same keep one style; a write through style() then gives the cell a copy of its own.
    void shareStyle(std::shared_ptr<GridStyle> style);

private:
    friend class Grid;
    friend class GridLevel;
    GridCell(Grid* grid, const GridNode* node, GridLevel* level, int column, int slot);
    GridNode* node() const;     // null once the row is removed
    GridNode* liveNode() const; // raises GridError once the row is removed

    Grid* m_grid;
    int m_rowId;        // 0 for a header cell
    GridLevel* m_level; // a header cell's level; rows find theirs afresh
    int m_column;
    int m_slot;
};
