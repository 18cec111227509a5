// The order and payment rows of the lists belong to billing, which sits above the member
// record: billing installs its column set-up and row writer here at start-up, and the member
// window's Transactions page reaches them through these calls. Until something is installed,
// the page sets up no columns and lists nothing.
#pragma once

#include <QString>
#include <functional>

class Grid;
class GridLevel;
class cformdefault;

namespace Db {
class Recordset;
}

namespace OrderRows {

struct Writer
{
    // (grid, level that will hold the rows, show the Paid column, stored layout or null):
    // sets up the order columns on the level.
    std::function<void(Grid&, GridLevel&, bool, const cformdefault*)> orderlist_init;
    // (grid, level, list row, the row's item number within the level, month mode, records,
    // key field): writes the current record into the existing row and moves the records on
    // by one unless they are at their end.
    std::function<void(Grid&, GridLevel&, int, int, bool, Db::Recordset&, const QString&)>
        orderlist_addrow;
};

// Replaces what was installed before; a writer without both calls uninstalls.
void install(Writer writer);
bool installed();

// The loading of a member row's orders and payments, on its own so that only the lists that
// expand member rows need it: (grid, member row, month mode, month, year, art, grading entry
// key). An empty call uninstalls.
using FillNode = std::function<void(Grid&, int, bool, int, int, const QString&, const QString&)>;
void installFillNode(FillNode fillnode);

// The installed calls; nothing when none is installed. Their errors pass on.
void orderlist_init(Grid& grid, GridLevel& level, bool showPaid, const cformdefault* defaults);
void orderlist_addrow(Grid& grid, GridLevel& level, int row, int levelRow, bool monthMode,
                      Db::Recordset& records, const QString& keyField);
void orderlist_fillnode(Grid& grid, int row, bool monthMode, int month, int year,
                        const QString& art, const QString& gradingk);

} // namespace OrderRows
