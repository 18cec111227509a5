#include "platform/grid/GridCell.h"

#include "platform/grid/Grid.h"
#include "platform/grid/GridFormat.h"
#include "platform/grid/GridNode.h"

int GridCell::row() const
{
    return m_node ? m_grid->rowOfNode(m_node) : -1;
}

QString GridCell::text() const
{
    if (isHeader())
        return m_level->column(m_column).caption();
    return GridFormat::plainText(value());
}

void GridCell::setText(const QString& text)
{
    if (isHeader())
        m_level->column(m_column).setCaption(text);
    else
        setValue(text);
}

QVariant GridCell::value() const
{
    if (isHeader())
        return m_level->column(m_column).caption();
    const GridCellData* cell = m_node->cellAt(m_slot);
    return cell ? cell->value : QVariant();
}

void GridCell::setValue(const QVariant& value)
{
    if (isHeader())
        m_level->column(m_column).setCaption(value.toString());
    else
        m_grid->setValueOf(m_node, m_slot, value);
}

bool GridCell::hasValue() const
{
    const QVariant v = value();
    return v.isValid() && !v.isNull();
}

void GridCell::clearValue()
{
    if (!isHeader())
        m_grid->setValueOf(m_node, m_slot, QVariant());
}

QString GridCell::displayText() const
{
    if (isHeader())
        return text();
    if (m_column >= 0)
        return m_grid->cellViewOf(m_node, m_column).text;
    return GridFormat::plainText(value());
}

Qt::CheckState GridCell::check() const
{
    if (isHeader())
        return Qt::Unchecked;
    const GridCellData* cell = m_node->cellAt(m_slot);
    return cell ? cell->check : Qt::Unchecked;
}

void GridCell::setCheck(Qt::CheckState check)
{
    if (!isHeader())
        m_grid->setCheckOf(m_node, m_slot, check);
}

GridStyle& GridCell::style()
{
    if (isHeader())
        return m_level->column(m_column).headerStyle();
    GridCellData& cell = m_node->cellFor(m_slot);
    if (!cell.style)
        cell.style = std::make_unique<GridStyle>();
    m_grid->touchStyles();
    return *cell.style;
}
