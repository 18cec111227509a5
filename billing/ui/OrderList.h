// The order and payment rows of the lists that show members: the order columns on a grid level,
// a member row's child rows loaded on its first expansion, and one record written into a row.
// Each row carries its kind in "is" ("Order" or "Payment"), its key in "k" and the member's key
// in "studentk", for the windows that open, drag and pay from it.
#pragma once

#include <QString>

class Grid;
class GridLevel;
class cformdefault;

namespace Db {
class Recordset;
}

namespace ListCode {

// Date, Who, Description, Detail, Price, Paid and Owing behind a hidden column 0. Stored widths
// of the order columns come from the layout's slots 11 to 17; without a layout, or without
// that slot, a column keeps the width it has. The Paid column is 0 wide unless showPaid.
void orderlist_init(Grid& grid, GridLevel& level, bool showPaid, const cformdefault* defaults);

// Loads the orders and payments of the member row once, when its child state says children
// are still to load: the member's unpaid items; in month mode the month's items and payments
// in the art (or everyone's who is not a member, for a row without a member key); with a
// grading key the grading fees of that entry. Newest first, ties by key.
void orderlist_fillnode(Grid& grid, int row, bool monthMode, int month, int year,
                        const QString& art, const QString& gradingk);

// Writes the current record into an existing row and moves the records on.
void orderlist_addrow(Grid& grid, GridLevel& level, int row, int levelrow, bool monthMode,
                      Db::Recordset& records, const QString& keyfield);

// Writes every cell, picture and colour of the current record into the row (its values, its
// tax object under "taxes") and moves the records on unless they are at their end. Payments
// show what they paid only in month mode.
void orderlist_setrow(Grid& grid, GridLevel& level, int row, int levelrow, bool monthMode,
                      Db::Recordset& records, const QString& keyfield);

} // namespace ListCode
