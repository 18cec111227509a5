// Date cells the user types into: a text that is no day of the calendar is never turned into
// another day. It stays in the cell as typed, in the refused look, and holds up the window's
// save until it is put right; a day typed over it takes the cell back.
#pragma once

#include <QString>
#include <optional>

class Grid;

namespace GridTypedDates {

// Before the cell takes a day: it loses any refused look it had.
void markTaken(Grid& grid, int row, int column);
// Before the cell keeps the typed text as it is: the refused look.
void markRefused(Grid& grid, int row, int column, const QString& typed);
// Marked refused and still holding a text (a day the program has put in since takes it back).
bool refused(Grid& grid, int row, int column);

struct Place
{
    int row = -1;
    int column = -1;
};
// The first cell, in row order, that holds a refused text.
std::optional<Place> firstRefused(Grid& grid);

} // namespace GridTypedDates
