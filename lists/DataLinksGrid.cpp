/*
 * Moves records into grids and drop-down lists and reads the chosen key back. Each grid row
 * carries its record's key in a named column, which is how selecttlistkey finds a row again and
 * tlistkey reports the current one. The same column name must therefore be used for filling,
 * selecting and reading.
 */
#include "lists/DataLinksGrid.h"

#include "lists/cRedrawSort.h"
#include "platform/db/Recordset.h"
#include "platform/db/ValueText.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridStyle.h"

#include <QIcon>

namespace DataLinks {

void filltlist(Grid& grid, Db::Recordset& recordset, const QString& keyField,
               const QString& keyColumn, const QString& textField)
{
    cRedrawSort freeze;
    freeze.storedisable(grid);
    grid.clear();
    // Both ends at once means there are no records, so moveFirst is not called on an empty set.
    if (!(recordset.eof() && recordset.bof())) {
        recordset.moveFirst();
        for (; !recordset.eof(); recordset.moveNext()) {
            grid.addRow(Db::valueText(recordset.value(textField)));
            grid.setValue(grid.lastAddedRow(), keyColumn, recordset.value(keyField));
        }
    }
    freeze.enable();
}

void selecttlistkey(Grid& grid, const QString& keyColumn, const QString& key)
{
    const int rows = grid.rowCount();
    for (int row = 0; row < rows; ++row) {
        if (grid.text(row, keyColumn) == key) {
            grid.setCurrentRow(row);
            grid.setRowSelected(row, true);
            return;
        }
    }
}

QString tlistkey(const Grid& grid, const QString& keyColumn)
{
    const int row = grid.currentRow();
    return row >= 0 ? grid.text(row, keyColumn) : QString();
}

void filllistview(GridDropDownList& list, Db::Recordset& recordset, const QString& keyField,
                  const QString& textField)
{
    list.clear();
    // Added before the test for records, so even an empty recordset leaves one blank choice.
    list.addItem(QString(), QIcon(), QString());
    if (recordset.eof() && recordset.bof())
        return;
    recordset.moveFirst();
    for (; !recordset.eof(); recordset.moveNext())
        list.addItem(Db::valueText(recordset.value(keyField)), QIcon(),
                     Db::valueText(recordset.value(textField)));
}

} // namespace DataLinks
