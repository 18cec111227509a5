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
// Why a typed text is no day the cell takes: no day of the calendar, or a day of a year before
// 100, which no stored date can be ("05/03/0024" is not 2024).
enum class Why
{
    NotADay,
    YearNotKept
};
// Before the cell keeps the typed text as it is: the refused look, with the reason.
void markRefused(Grid& grid, int row, int column, const QString& typed, Why why = Why::NotADay);
// Marked refused and still holding a text (a day the program has put in since takes it back).
bool refused(Grid& grid, int row, int column);

struct Place
{
    int row = -1;
    int column = -1;
    Why why = Why::NotADay;
};
// The first cell, in row order, that holds a refused text.
std::optional<Place> firstRefused(Grid& grid);

} // namespace GridTypedDates
