// The lines of a purchase order as its grids hold them: the order grid (one row per ordered
// item, and the Shipping row that carries the order's shipping charge) and the receive list,
// which shares its columns. Rows are marked: 0 live, 1 a stored line the user removed (hidden
// until the next save deletes it), 2 a row of the delivery being received.
#pragma once

#include "platform/db/Currency.h"
#include "stock/PurchaseOrderSave.h"

#include <QString>
#include <QVariant>
#include <optional>

class Grid;
class GridView;
namespace Db {
class Recordset;
}

namespace Stock::PoLines {

enum Mark
{
    Live = 0,
    Removed = 1,
    Receiving = 2
};

// The twelve columns, in order (column 0 is the tree column).
enum Column
{
    Name = 1,
    Size,
    StockCol,
    Waiting,
    Unsent,
    Held,
    Cost,
    Qty,
    Total,
    Rcvd,
    Sent,
    Code,
    ColumnCount
};

// What the fill needs to know of the order.
struct OrderState
{
    bool sent = false;
    bool closed = false;
};

// Columns, header pictures, editors, removed rows hidden, sorted by "name_sizeorder" as text.
void ordersgrid_init(Grid& list);
// The Cost, Shipping and Qty editors of the order grid and the Rcvd editor of the receive list
// show a refused text as it is typed.
void watchTypedEditors(GridView& orders, GridView& received);

// One row from the current record of [PO - Report], showing qty; without one the row is a line
// of the order grid being loaded: the record's quantity, and the only kind of row that may get
// the truck of a line still awaited. Returns the row.
int repopulate_setrow(Grid& list, const Db::Recordset& lines, int recvd, std::optional<int> qty,
                      const OrderState& order);

// Empties the order grid and fills it from the records (lines with nothing ordered left out).
// A failure ends the fill with the rows read, and the list's window says so.
void repopulate_orders(Grid& orders, Db::Recordset& lines, const OrderState& order);

// Lists again on the receive list, as rows of the delivery being received, what each line of a
// sent, open order still awaits: earlier such rows go first, so each line shows once however
// often the list is made. Returns how many rows it listed; a failure ends the list with the
// rows read, and the list's window says so.
int listoutstanding(Grid& received, Db::Recordset& lines, const OrderState& order);

bool isShipping(const Grid& list, int row);
bool isRemoved(const Grid& list, int row);
// The first row of the Shipping charge, -1 when none.
int shippingRow(const Grid& list);
// Sets the charge, adding the row when there is none; sent: its Total can no longer be typed.
void setshipping(Grid& list, Db::Currency amount, bool sent);
Db::Currency getshipping(const Grid& list);

// A cell as money: a Currency or a number; 0 for anything else (a typed text that is no amount).
Db::Currency moneyOf(const QVariant& value);

// The sum of the line totals and the Shipping row, removed lines left out.
Db::Currency ordertotal(const Grid& list);
// Whether a live item line (neither the Shipping row nor removed) is on the grid.
bool hasItemLine(const Grid& list);

// A cell typed by the user on an unsent order: Total (the Shipping row's charge), Cost or Qty,
// with the line total worked out again. Typed money is read as every money cell reads it, a Qty
// as a whole number of at least 1; a text refused stays shown as typed, counts as 0 and holds
// up the save.
void lineEdited(Grid& list, int row, int column);
// A line's Qty set by the program (an item scanned or dropped), with its total.
void setQty(Grid& list, int row, qint64 qty);
// A Rcvd cell of the receive list typed by the user: a whole number of at least 0; a text
// refused stays shown as typed and holds up the save.
void receivedEdited(Grid& received, int row);
// A Rcvd cell set by the program (an item scanned).
void setReceived(Grid& received, int row, qint64 count);
// Whether every typed Cost, Shipping charge and Qty reads; otherwise the first that does not is
// named to the user by column and row.
bool typedCellsReadableOrSay(Grid& list);
// The same for the Rcvd cells of the receive list.
bool receivedCellsReadableOrSay(Grid& received);

// Delete on the selected rows, from the last selected to the first: the Shipping row's charge
// becomes 0, a stored line is marked removed, a new one leaves the grid.
void removeSelected(Grid& list);

// Re-marks every line against the supplier's catalogue: a line whose item the supplier does
// not list turns red with the "exclamation" picture; the others turn black. Costs stay.
void markAgainstCatalogue(Grid& list, const QString& supplierKey);

// The item lines (the Shipping row left out) and the receive list's rows as the save takes them.
QList<PoLine> lineRecords(const Grid& list);
QList<PoReceipt> receiptRecords(const Grid& list);

} // namespace Stock::PoLines
