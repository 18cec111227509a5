#include "platform/grid/GridTypedDates.h"

#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"

#include <QColor>

namespace GridTypedDates {
namespace {

// Kept under a key of its own, so that a stored text the program put in a date cell is never
// taken for one the user typed.
QString refusedMark(Grid& grid, int row, int column)
{
    return QStringLiteral("typedDateRefused.") + grid.columnLevelOfRow(row).column(column).key();
}

// An edit may end after its row has gone from the list.
bool cellExists(Grid& grid, int row, int column)
{
    return row >= 0 && row < grid.rowCount() && column >= 0 &&
           column < grid.columnLevelOfRow(row).columnCount();
}

} // namespace

void markTaken(Grid& grid, int row, int column)
{
    if (!cellExists(grid, row, column))
        return;
    const QString mark = refusedMark(grid, row, column);
    if (grid.hasValue(row, mark)) {
        GridStyle& style = grid.cell(row, column).style();
        style.textColour.reset();
        style.selectedTextColour.reset();
        style.bold.reset();
        style.format.reset();
        style.tip.reset();
        grid.clearValue(row, mark);
    }
}

void markRefused(Grid& grid, int row, int column, const QString& typed, Why why)
{
    if (!cellExists(grid, row, column))
        return;
    GridStyle& style = grid.cell(row, column).style();
    style.textColour = QColor(Qt::red);
    style.selectedTextColour = QColor(Qt::red);
    style.bold = true;
    // The column's date format would read the text as a day.
    style.format = QString();
    style.tip = typed.isEmpty() ? QStringLiteral("No day is typed here.")
                : why == Why::YearNotKept
                    ? QStringLiteral("\"%1\" has a year that cannot be kept: type it in full, "
                                     "from 100 to 9999.")
                          .arg(typed)
                    : QStringLiteral("\"%1\" is not a date.").arg(typed);
    grid.setValue(row, refusedMark(grid, row, column), int(why));
}

bool refused(Grid& grid, int row, int column)
{
    return cellExists(grid, row, column) && grid.hasValue(row, refusedMark(grid, row, column)) &&
           grid.cell(row, column).value().typeId() == QMetaType::QString;
}

std::optional<Place> firstRefused(Grid& grid)
{
    for (int row = 0; row < grid.rowCount(); ++row) {
        const GridLevel& level = grid.columnLevelOfRow(row);
        for (int column = 0; column < level.columnCount(); ++column) {
            if (refused(grid, row, column))
                return Place{row, column,
                             Why(grid.value(row, refusedMark(grid, row, column)).toInt())};
        }
    }
    return std::nullopt;
}

} // namespace GridTypedDates
