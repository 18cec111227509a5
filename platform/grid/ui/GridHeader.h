// The grid's column header: draws each header cell in its own style (colours, sort picture,
// alignment) and reports clicks with their kind and the end of a column resize.
#pragma once

#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridHeaderClick.h"

#include <QHeaderView>

class GridHeader : public QHeaderView
{
    Q_OBJECT

public:
    GridHeader(Grid& grid, QWidget* parent);

    // What the section shows: its caption, else the first of its shorter texts that fits the
    // section, else the shortest cut off with an ellipsis.
    QString shownText(int logicalIndex) const;

signals:
    // A click on a section; it also comes at the end of a resize, after resizeFinished, as
    // callers expect and ignore.
    void sectionClickedWithKind(int section, GridHeaderClick kind);
    void resizeFinished(int section, int widthPixels);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont sectionFont(const GridLook& look) const;
    QRect textRect(const QRect& section, const Grid::CellView& view) const;
    // A picture beside a caption goes at its left, or at its right when aligned there, never
    // over it; alone it is placed as aligned.
    QRect pictureRect(const QRect& section, const Grid::CellView& view) const;

    Grid& m_grid;
    int m_pressedSection = -1;
    Qt::MouseButton m_pressedButton = Qt::NoButton;
    int m_resizedSection = -1;
    bool m_pressed = false;
};
