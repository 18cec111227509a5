// The member behind a list row, and how a member is named in lists and titles. Rows carry
// their kind in "is" and their keys in "k", "memberk" (grading events window) or "studentk"
// (order and payment rows).
#pragma once

#include <QString>

class Grid;

namespace menus {

// "Student" rows: their "memberk" on the grading events window, else their "k". "Order" and
// "Payment" rows: their "studentk". Any other row: its parent row's "k"; "" for a top row.
QString rowMemberKey(Grid& grid, int row);

// memberDisplayName of the row's "membernumber", "Firstname" and "lastname".
QString rowMemberName(Grid& grid, int row);

// "First Last", followed by " (number)" when there is a number.
QString memberDisplayName(const QString& number, const QString& first, const QString& last);

// The cell of a member row of the grid that holds the member's key, as its window's kind says
// (the grading events' member rows are gradings, their member in "memberk").
QString memberKeyCell(const Grid& grid);

} // namespace menus
