/*
 * Setters store the value and tell the owning level, which marks the grid's columns, and for a new
 * key its styles too, as changed.
 */
#include "platform/grid/GridColumn.h"

#include "platform/grid/Grid.h"
#include "platform/grid/GridLevel.h"

void GridColumn::setKey(const QString& key)
{
    if (key == m_key)
        return;
    m_key = key;
    // The cached slot belongs to the old key; GridLevel::columnSlot finds the new one.
    m_slot = -1;
    m_level->columnChanged(true);
}

void GridColumn::setWidth(double twips)
{
    m_width = twips;
    m_level->columnChanged(false);
}

void GridColumn::setVisible(bool visible)
{
    m_visible = visible;
    m_level->columnChanged(false);
}

void GridColumn::setCaption(const QString& caption)
{
    m_caption = caption;
    m_level->columnChanged(false);
}

GridStyle& GridColumn::style()
{
    m_level->grid().touchStyles();
    return m_style;
}

GridStyle& GridColumn::headerStyle()
{
    m_level->grid().touchColumns();
    return m_headerStyle;
}
