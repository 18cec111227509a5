// The in-place editors of grid cells that take typed numbers: each opens on its cell's value as
// the column's rule reads it back, and while the user types, a text the rule refuses shows in
// the bad-amount look, as in a box, before the edit ends.
#pragma once

#include "core/TypedCells.h"

#include <initializer_list>

class GridView;

namespace TypedCells {

void watchEditors(GridView& view, std::initializer_list<Column> columns);

} // namespace TypedCells
