// What the windows that show stock rows call: the size rows of a family in whichever list holds
// them, and the rebuild of an open stock library after an order was saved.
#pragma once

class GridView;

namespace Stock {

struct SizeCache;

// Fills the size at childIndex under its family: from the library's catalogue in the stock
// library's list, else from the catalogue of the supplier whose window holds the list.
void fillsizerow(GridView& list, SizeCache& cache, int row, int childIndex);

// Rebuilds the stock library when it is open; a closed one is not loaded. The number rebuilt.
int updatehierarchyall();

} // namespace Stock
