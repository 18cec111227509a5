/*
 * Builds the dragged text cell by cell from the grid's selection, ending each cell with a tab and
 * then turning row endings into line breaks.
 */
#include "lists/DragText.h"

#include "platform/grid/Grid.h"

namespace DragText {
namespace {
const QString kRowEnd = QStringLiteral("\r\n");
} // namespace

QString dragtext(Grid& grid)
{
    QString text;
    const int selected = grid.selectedCount();
    for (int i = 0; i < selected; ++i) {
        const int row = grid.selectedRow(i);
        // Counted for each row, since rows on different levels can have different columns.
        const int columns = grid.columnLevelOfRow(row).columnCount();
        for (int column = 1; column < columns; ++column) {
            const Grid::CellView view = grid.cellView(row, column);
            if (view.look.editKind == GridEditSettings::CheckBox) {
                if (view.check == Qt::Checked)
                    text += QLatin1Char('Y');
                else if (view.check == Qt::PartiallyChecked)
                    text += QLatin1Char('-');
            } else {
                text += grid.cell(row, column).text();
            }
            text += QLatin1Char('\t');
        }
        // The row's last tab becomes the row end.
        if (columns > 1)
            text.replace(text.size() - 1, 1, kRowEnd);
    }
    // Two cells A and B give "A\tB\t", then "A\tB\r\n"; this removes the last row end, leaving
    // "A\tB".
    if (text.endsWith(kRowEnd))
        text.chop(kRowEnd.size());
    return text;
}

} // namespace DragText
