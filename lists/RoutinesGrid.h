// List tests that several windows share: whether a row is a member matching typed search
// text, and whether any row of a list is expanded.
#pragma once

#include <QString>

class Grid;

namespace Routines {

// True for a top-level member row whose lower-cased first name, last name or member number
// contains the text (the caller passes lower-case text); False for every other row.
bool rowmatchesmember(const Grid& grid, int row, const QString& text);

// Whether any top-level row of the list is expanded.
bool anyexpanded(const Grid& grid);

} // namespace Routines
