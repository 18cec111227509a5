// Grid cells staff type money, rates and counts into, read by the rule of their column through
// TypedNumbers. An accepted text becomes its value and shows in the column's format; a refused
// one stays as typed, unformatted and in the bad-amount look, and holds up the save until it is
// put right.
#pragma once

#include "core/TypedNumbers.h"

#include <QString>
#include <initializer_list>

class Grid;

namespace TypedCells {

// A column of typed numbers: its key, its caption as the header shows it and its rule.
struct Column
{
    QString key;
    QString caption;
    TypedNumbers::NumberRule rule = TypedNumbers::NumberRule::money();
    // Rows named by this cell's text ("Default Cost" of "Bag"); by number when empty.
    QString rowNameKey = {};
};

// Reads the cell the user has just edited. Accepted, the cell holds the value (a Db::Currency, the
// rate as a fraction in a double, or a qint32 count; blank clears it); refused, it holds the text
// as typed. Either way the cell's look says which.
TypedNumbers::TypedNumber take(Grid& grid, int row, const Column& column);
// Whether the cell holds a text its rule refuses.
bool refused(const Grid& grid, int row, const Column& column);
// Names the refused cell to the user by column and row, and makes its row current.
void sayRefused(Grid& grid, int row, const Column& column);
// True when no cell of the columns is refused; otherwise, when `say`, the first refused cell is
// named to the user by column and row and made the current row.
bool readableOrSay(Grid& grid, std::initializer_list<Column> columns, bool say = true);

} // namespace TypedCells
