/*
 * Works on the grade grid of the art editor, with the level cell of each row as the only record of
 * its place in the ladder. Adding and moving change level values, sort the grid and then find the
 * row again, because a row index does not survive a sort. Deleting either removes a row or stamps
 * it and gives it the deleted look, which reinstate takes back.
 */
#include "grading/ui/GradeLadder.h"

#include "lists/ui/ListCodeColours.h"
#include "platform/grid/Grid.h"

#include <QGuiApplication>
#include <QPalette>

namespace GradeLadder {
namespace {

const QString kLevel = QStringLiteral("grade");
const QString kDeleted = QStringLiteral("deleted");

// Resetting the overrides, rather than setting plain values, hands the cells back to the styles
// they would have without them. The swatch colour is not touched here.
void setDeletedLook(Grid& grid, int row, bool deleted)
{
    const QColor grey = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    const int columns = grid.columnLevelOfRow(row).columnCount();
    for (int column = 0; column < columns; ++column) {
        GridStyle& style = grid.cell(row, column).style();
        if (deleted) {
            style.textColour = grey;
            style.selectedTextColour = grey;
            style.italic = true;
            style.strikeOut = true;
            style.edit.start = GridEditSettings::Never;
        } else {
            style.textColour.reset();
            style.selectedTextColour.reset();
            style.italic.reset();
            style.strikeOut.reset();
            style.edit.start.reset();
        }
    }
}

void selectOnly(Grid& grid, int row)
{
    grid.clearSelection();
    grid.setRowSelected(row, true);
    grid.setCurrentRow(row);
}

} // namespace

int level(const Grid& grid, int row)
{
    return grid.value(row, kLevel).toInt();
}

QString key(const Grid& grid, int row)
{
    return grid.text(row, QStringLiteral("k"));
}

bool isMarkedDeleted(const Grid& grid, int row)
{
    const QVariant stamp = grid.value(row, kDeleted);
    return stamp.isValid() && !stamp.isNull();
}

int addGrade(Grid& grid)
{
    // With levels 0, 1, 2 and level 1 selected, the new grade gets 2 and the old 2 becomes 3. With
    // no selection it gets 0 and every other grade moves up.
    int newLevel = 0;
    if (grid.selectedCount() > 0)
        newLevel = std::max(level(grid, grid.selectedRow(0)) + 1, 1);
    for (int row = 0; row < grid.rowCount(); ++row)
        if (level(grid, row) >= newLevel)
            grid.setValue(row, kLevel, level(grid, row) + 1);
    const int row = grid.addRow(QString());
    const int id = grid.rowId(row);
    grid.setValue(row, kLevel, newLevel);
    grid.setValue(row, QStringLiteral("description"), QStringLiteral("New Grade"));
    setColour(grid, row, 0);
    grid.sortNow();
    const int sorted = grid.rowOfId(id);
    selectOnly(grid, sorted);
    return sorted;
}

bool deleteSelected(Grid& grid, const QDateTime& when)
{
    if (grid.selectedCount() == 0)
        return false;
    // Runs from the last selected row to the first, since removing a row would shift the selection
    // indexes still to come.
    for (int index = grid.selectedCount() - 1; index >= 0; --index) {
        const int row = grid.selectedRow(index);
        if (key(grid, row).isEmpty())
            grid.removeRow(row);
        else if (!isMarkedDeleted(grid, row))
            markDeleted(grid, row, when);
    }
    return true;
}

void markDeleted(Grid& grid, int row, const QDateTime& when)
{
    grid.setValue(row, kDeleted, when);
    setDeletedLook(grid, row, true);
}

void reinstate(Grid& grid, int row)
{
    grid.clearValue(row, kDeleted);
    setDeletedLook(grid, row, false);
    // A grade that was loaded as deleted carries its colour value but shows no swatch, so the
    // swatch is painted again.
    if (grid.hasValue(row, QStringLiteral("color")))
        setColour(grid, row, grid.value(row, QStringLiteral("color")).toLongLong());
}

// Levels may have gaps: from level 2 among 0, 2 and 5, up finds 0 and down finds 5. Rows of an
// equal level are no target; rows marked deleted are.
int moveTarget(const Grid& grid, int row, bool up)
{
    const int from = level(grid, row);
    int target = -1;
    int best = up ? LowestBound : HighestBound;
    for (int other = 0; other < grid.rowCount(); ++other) {
        const int at = level(grid, other);
        const bool nearer = up ? (at < from && at > best) : (at > from && at < best);
        if (other != row && nearer) {
            best = at;
            target = other;
        }
    }
    return target;
}

bool moveCurrent(Grid& grid, bool up)
{
    const int row = grid.currentRow();
    if (row < 0)
        return false;
    const int other = moveTarget(grid, row, up);
    if (other < 0)
        return false;
    // Both levels are read before either is written. After the sort the grade is found by its new
    // level, as its row has changed.
    const int mine = level(grid, row);
    const int theirs = level(grid, other);
    grid.setValue(row, kLevel, theirs);
    grid.setValue(other, kLevel, mine);
    grid.sortNow();
    selectlevel(grid, theirs);
    return true;
}

void selectlevel(Grid& grid, int wanted)
{
    for (int row = 0; row < grid.rowCount(); ++row) {
        const bool match = level(grid, row) == wanted;
        grid.setRowSelected(row, match);
        if (match)
            grid.setCurrentRow(row);
    }
}

void setColour(Grid& grid, int row, qint64 colour)
{
    grid.setValue(row, QStringLiteral("color"), colour);
    GridStyle& swatch = grid.cell(row, ColourColumn).style();
    swatch.backColour = ListCode::colourFromNumber(colour);
    swatch.selectedBackColour = ListCode::colourFromNumber(colour);
}

} // namespace GradeLadder
