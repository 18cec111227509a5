// The list of one ledger account's rows: a bold opening balance, then each row with its debit
// or credit and the balance after it, in the order of the day and then of writing.
#pragma once

#include "platform/db/Currency.h"

#include <QDate>
#include <QString>

class Grid;

namespace Db {
class Recordset;
}

namespace Financials {

// Clears the grid, lays out its columns and adds the opening row. Rows sort by the value under
// the sort key; an empty key becomes "stamp,id" (YYYYMMDD_iiiiiiiiii), also in the caller's text.
void ledgerlist_init(Grid& grid, const QDate& start, Db::Currency opening, QString& sortKeys);

// Lays the grid out with the opening balance, then lists the ledger rows (stamp, id, k,
// description, amt) as they come, the caller having ordered them by stamp and id; balance
// goes from the opening balance to the closing one. A row without a description or amount is
// listed with none and 0, so the list adds up to the balance. A failure on the way still
// leaves the rows listed so far sorted and drawn, with the balance of those rows, and goes on
// to the caller.
void ledgerlist_fill(Grid& grid, Db::Recordset& rows, const QDate& start, Db::Currency& balance);

} // namespace Financials
