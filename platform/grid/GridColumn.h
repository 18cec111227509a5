// One column of a grid level: its key, width in twips, visibility, header caption and styles.
#pragma once

#include "platform/grid/GridStyle.h"

#include <QString>

class GridLevel;

class GridColumn
{
public:
    GridColumn(GridLevel* level, int index) : m_level(level), m_index(index) {}

    int index() const { return m_index; } // cell 4 of its cells

    QString key() const { return m_key; } // column 3
    void setKey(const QString& key);

    double width() const { return m_width; } // column 7, twips
    void setWidth(double twips);

    bool isVisible() const { return m_visible; } // column 2
    void setVisible(bool visible);

    QString caption() const { return m_caption; } // column 5: the header cell's text
    void setCaption(const QString& caption);

    GridStyle& style(); // column 1: the look of the column's cells
    const GridStyle& style() const { return m_style; }
    GridStyle& headerStyle(); // the header cell's own style (level 19(0, column) → 1)
    const GridStyle& headerStyle() const { return m_headerStyle; }

    static constexpr double kDefaultWidth = 1000;

private:
    friend class GridLevel;

    GridLevel* m_level;
    int m_index;
    QString m_key;
    double m_width = kDefaultWidth;
    bool m_visible = true;
    QString m_caption;
    GridStyle m_style;
    GridStyle m_headerStyle;
    int m_slot = -1; // the cell slot of the rows, found on first use
};
