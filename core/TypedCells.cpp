/*
 * Connects grid cells with the number readers. take() reads a cell's text by its column's rule,
 * stores either the value or the text as typed, and then sets the look to match. The type stored
 * is what records a refusal: refused() looks for a string that still does not read, and
 * readableOrSay() goes through the grid with it and stops at the first one.
 */
#include "core/TypedCells.h"

#include "core/Dialogs.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"

namespace TypedCells {
namespace {

void showCellReadable(Grid& grid, int row, const QString& key, bool readable)
{
    GridStyle& style = grid.cell(row, key).style();
    const QColor refusedColour = QColor::fromRgb(TypedNumbers::kRefusedRgb);
    if (readable) {
        // The refused colour doubles as the mark that this look was set here; a cell with another
        // text colour keeps its style.
        if (style.textColour == refusedColour) {
            style.textColour.reset();
            style.selectedTextColour.reset();
            style.bold.reset();
            style.format.reset();
        }
        return;
    }
    style.textColour = refusedColour;
    style.selectedTextColour = refusedColour;
    style.bold = true;
    // The column's format would dress the refused text as an amount.
    style.format = QString();
}

QVariant cellValue(const TypedNumbers::TypedNumber& number, const TypedNumbers::NumberRule& rule)
{
    // The reader gives a scaled integer, the cell keeps a fraction: 7.25 % arrives as
    // 72,500,000,000 and is stored as 0.0725.
    if (rule.kind == TypedNumbers::NumberRule::Kind::Percent)
        return double(number.value.toLongLong()) / double(TypedNumbers::kRateScale);
    return number.value;
}

} // namespace

TypedNumbers::TypedNumber take(Grid& grid, int row, const Column& column)
{
    const QString typed = grid.text(row, column.key);
    const TypedNumbers::TypedNumber number = TypedNumbers::read(typed, column.rule);
    // The refused text must go in as a string, since refused() passes every other type.
    if (!number.readable)
        grid.setValue(row, column.key, typed);
    else if (number.blank)
        grid.clearValue(row, column.key);
    else
        grid.setValue(row, column.key, cellValue(number, column.rule));
    showCellReadable(grid, row, column.key, number.readable);
    return number;
}

bool refused(const Grid& grid, int row, const Column& column)
{
    const QVariant value = grid.value(row, column.key);
    // Only a typed text is kept as text; an accepted one became its value.
    if (value.typeId() != QMetaType::QString)
        return false;
    // Being a string is not enough: a text such as "12" in a money column reads by its rule and
    // passes.
    return !TypedNumbers::read(value.toString(), column.rule).readable;
}

void sayRefused(Grid& grid, int row, const Column& column)
{
    grid.setCurrentRow(row);
    Dialogs::inform(
        column.caption,
        TypedNumbers::refusalAt(
            column.rowNameKey.isEmpty()
                ? TypedNumbers::cellPlace(column.caption, row)
                : TypedNumbers::cellPlace(column.caption, grid.text(row, column.rowNameKey)),
            grid.text(row, column.key), column.rule),
        Dialogs::Icon::Warning);
}

bool readableOrSay(Grid& grid, std::initializer_list<Column> columns, bool say)
{
    for (int row = 0; row < grid.rowCount(); ++row) {
        for (const Column& column : columns) {
            if (!refused(grid, row, column))
                continue;
            // Done even when `say` is false, so the cell is marked although no message appears.
            showCellReadable(grid, row, column.key, false);
            if (say) {
                grid.setCurrentRow(row);
                Dialogs::inform(column.caption,
                                TypedNumbers::refusalAt(
                                    column.rowNameKey.isEmpty()
                                        ? TypedNumbers::cellPlace(column.caption, row)
                                        : TypedNumbers::cellPlace(
                                              column.caption, grid.text(row, column.rowNameKey)),
                                    grid.text(row, column.key), column.rule),
                                Dialogs::Icon::Warning);
            }
            // Rows come before columns: a refused cell in the first row's last column is named
            // before one in the second row's first column.
            return false;
        }
    }
    return true;
}

} // namespace TypedCells
