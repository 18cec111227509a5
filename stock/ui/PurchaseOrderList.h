// The purchase-order lists of the supplier windows: one row per order with its state, what is
// owed or was paid, and when it was sent; under an order, read when it is first opened, the
// items ordered on it. Both supplier windows set their lists up and fill them through these, so
// the two look and sort alike.
#pragma once

#include "lists/ui/ColumnFit.h"

class Grid;
namespace Db {
class Recordset;
}

namespace Stock {

// Columns: "Order # / Item", Size, Cost, Qty, Total, Rcvd, Sent; sorted by status (unsent, open,
// closed), the most recently sent first, then item name and size.
void polist_init(Grid& list);

// One "PURCHORDER" row per record of [Supplier - PO summary], from the first record; the
// recordset stays with the caller. A failure keeps the rows made so far and says so in the
// list's window. The columns are then fitted to the orders, into the room given.
void polist_fill(Grid& list, Db::Recordset& orders,
                 ListCode::FitRoom room = ListCode::FitRoom::WindowGrows);

// The items ordered on an order row (lines with nothing ordered left out), read on its first
// expansion only.
void poitems_expand(Grid& list, int row);

} // namespace Stock
