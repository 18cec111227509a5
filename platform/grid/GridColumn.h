// One column of a grid level: its key, width in twips, visibility, header caption and styles.
#pragma once

#include "platform/grid/GridStyle.h"

#include <QString>

class GridLevel;

class GridColumn
{
public:
    GridColumn(GridLevel* level, int index) : m_level(level), m_index(index) {}

    int index() const { return m_index; }

    QString key() const { return m_key; }
    void setKey(const QString& key);

    double width() const { return m_width; } // twips
    void setWidth(double twips);

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

    QString caption() const { return m_caption; } // the header cell's text
    void setCaption(const QString& caption);

    GridStyle& style(); // the look of the column's cells
    const GridStyle& style() const { return m_style; }
    GridStyle& headerStyle(); // the header cell's own style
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
