// Filling grids from recordsets: a list of rows each keyed by a cell, choosing and reading
// the current row's key, and the drop-down lists of grid cell editors.
#pragma once

#include <QString>

class Grid;
class GridDropDownList;

namespace Db {
class Recordset;
}

namespace DataLinks {

// Empties the grid and adds one top row per record: its text from textField, the value of
// keyField under keyColumn. The grid is frozen meanwhile; errors reach the caller.
void filltlist(Grid& grid, Db::Recordset& recordset, const QString& keyField,
               const QString& keyColumn, const QString& textField);

// The first row whose keyColumn value equals key becomes current and selected; with no such
// row nothing changes.
void selecttlistkey(Grid& grid, const QString& keyColumn, const QString& key);

// The keyColumn value of the current row; "" when no row is current.
QString tlistkey(const Grid& grid, const QString& keyColumn);

// An empty item, then one item per record (key and text from the two fields).
void filllistview(GridDropDownList& list, Db::Recordset& recordset, const QString& keyField,
                  const QString& textField);

} // namespace DataLinks
