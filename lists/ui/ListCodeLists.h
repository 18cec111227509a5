// The lists of the location window (its classes and rooms), of the supplier list window and
// the member window's attended classes, grouped by month.
#pragma once

#include <QString>

class Grid;

namespace Db {
class Recordset;
}

namespace ListCode {

// The classes of a location: art (a drop-down of every art), name, colour and active flag.
void artList(Grid& grid, const QString& sortKey);
// The rooms of a location: name, colour and hourly rent.
void roomCols(Grid& grid, const QString& sortKey);

// Suppliers sorted by name: unsent and open purchase-order counts, amount owed, active flag.
void supplierCols(Grid& grid);
// One row per supplier of the recordset (first field, k, name, notsent, open, towe, Active),
// leaving out the stock-adjustment pseudo-supplier. Counts show bold, an amount owed bold and
// red; inactive suppliers are marked with filter value 1, which the list hides.
void fillSuppliers(Grid& grid, Db::Recordset& suppliers);

// The member's attended classes: date, time, class, art, venue, room.
void classCols(Grid& grid);
// A bold group row per month ("Nov 2024"), each followed by that month's classes in the
// recordset's order (fields k, when, start time, description, name, dojang, room).
void fillClasses(Grid& grid, Db::Recordset& classes);

} // namespace ListCode
