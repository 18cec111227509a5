/*
 * Reads and writes one grid cell through a handle that holds ids and indexes rather than a row
 * pointer. Each call first splits on header or row: a header cell goes to its column's caption and
 * header style, a row cell looks its node up by id and then its data by key slot. Value and check
 * writes go through the grid, while styles are changed in the cell's data and the grid is told
 * afterwards.
 */
#include "platform/grid/GridCell.h"

#include "platform/grid/Grid.h"
#include "platform/grid/GridError.h"
#include "platform/grid/GridFormat.h"
#include "platform/grid/GridNode.h"

// A null node gives id 0, which is what marks a header cell, so no row may ever have id 0.
GridCell::GridCell(Grid* grid, const GridNode* node, GridLevel* level, int column, int slot)
    : m_grid(grid), m_rowId(node ? node->id : 0), m_level(level), m_column(column), m_slot(slot)
{}

GridNode* GridCell::node() const
{
    return m_grid->nodeOfId(m_rowId);
}

GridNode* GridCell::liveNode() const
{
    GridNode* n = node();
    if (!n)
        throw GridError(QStringLiteral("The row of this cell was removed"));
    return n;
}

int GridCell::row() const
{
    return isHeader() ? -1 : m_grid->rowOfNode(node());
}

GridLevel& GridCell::level() const
{
    return isHeader() ? *m_level : m_grid->columnLevelOf(liveNode());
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
    const GridNode* n = node();
    const GridCellData* cell = n ? n->cellAt(m_slot) : nullptr;
    return cell ? cell->value : QVariant();
}

void GridCell::setValue(const QVariant& value)
{
    if (isHeader())
        m_level->column(m_column).setCaption(value.toString());
    else if (GridNode* n = node())
        m_grid->setValueOf(n, m_slot, value);
}

bool GridCell::hasValue() const
{
    const QVariant v = value();
    return v.isValid() && !v.isNull();
}

// Stores an invalid value; a header's caption stays as it is, unlike with setValue.
void GridCell::clearValue()
{
    if (GridNode* n = isHeader() ? nullptr : node())
        m_grid->setValueOf(n, m_slot, QVariant());
}

// A value under a key without a column (column -1) has no column look to format it, so it comes
// out as plain text.
QString GridCell::displayText() const
{
    if (isHeader())
        return text();
    const GridNode* n = node();
    if (n && m_column >= 0)
        return m_grid->cellViewOf(n, m_column).text;
    return GridFormat::plainText(value());
}

Qt::CheckState GridCell::check() const
{
    if (isHeader())
        return Qt::Unchecked;
    const GridNode* n = node();
    const GridCellData* cell = n ? n->cellAt(m_slot) : nullptr;
    return cell ? cell->check : Qt::Unchecked;
}

void GridCell::setCheck(Qt::CheckState check)
{
    if (GridNode* n = isHeader() ? nullptr : node())
        m_grid->setCheckOf(n, m_slot, check);
}

// Asking for the style creates one, so hasStyle() is true afterwards even if nothing is set. With
// three cells on one style the count is 3: the first to call this gets a copy and the other two
// keep sharing. A pointer the caller still holds counts too.
GridStyle& GridCell::style()
{
    if (isHeader())
        return m_level->column(m_column).headerStyle();
    GridCellData& cell = liveNode()->cellFor(m_slot);
    if (!cell.style)
        cell.style = std::make_shared<GridStyle>();
    else if (cell.style.use_count() > 1)
        cell.style = std::make_shared<GridStyle>(*cell.style);
    m_grid->touchStyles();
    return *cell.style;
}

bool GridCell::hasStyle() const
{
    const GridNode* n = isHeader() ? nullptr : node();
    const GridCellData* cell = n ? n->cellAt(m_slot) : nullptr;
    return cell && cell->style;
}

// A null style takes the cell's style off, and hasStyle() is then false.
void GridCell::shareStyle(std::shared_ptr<GridStyle> style)
{
    if (isHeader())
        throw GridError(QStringLiteral("A header cell keeps a style of its own"));
    liveNode()->cellFor(m_slot).style = std::move(style);
    m_grid->touchStyles();
}
