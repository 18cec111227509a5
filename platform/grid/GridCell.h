// A cell of the grid addressed by row and column (or key), or a header cell. A handle: use it
// at once, since adding or removing rows does not move it along.
#pragma once

#include <QString>
#include <QVariant>

class Grid;
class GridLevel;
class GridStyle;
struct GridNode;

class GridCell
{
public:
    bool isHeader() const { return m_node == nullptr; }
    int row() const;                        // list row; -1 for a header cell
    int column() const { return m_column; } // -1 for a value kept under a key only
    GridLevel& level() const { return *m_level; }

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

    GridStyle& style(); // the cell's own style

private:
    friend class Grid;
    friend class GridLevel;
    GridCell(Grid* grid, GridNode* node, GridLevel* level, int column, int slot)
        : m_grid(grid), m_node(node), m_level(level), m_column(column), m_slot(slot)
    {}

    Grid* m_grid;
    GridNode* m_node;
    GridLevel* m_level; // the level whose columns the cell belongs to
    int m_column;
    int m_slot;
};
