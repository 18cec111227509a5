// The payments of a purchase order as its payments list holds them: stored ones locked and
// cancelled by the next save, new ones dated today until an amount above 0 and an account are
// given. Rows marked Removed (1) are stored payments waiting to be cancelled.
#pragma once

#include "core/TypedCells.h"
#include "platform/db/Currency.h"
#include "stock/PurchaseOrderSave.h"

#include <QList>
#include <QString>

class Grid;
namespace Db {
class Recordset;
}

namespace Stock::PoPayments {

constexpr int kRemoved = 1;

enum Column
{
    Date = 1,
    PaidBy,
    Amount,
    Account,
    ColumnCount
};

// The stored payments of the order; a failure ends the fill with the rows read.
void fill(Grid& list, Db::Recordset& rows);
// A new payment of 0 dated today by the payer, from the account ("" for none yet).
void add(Grid& list, const QString& payerKey, const QString& payerName, const QString& accountKey);
// The selected rows: new ones go at once, stored ones are marked to be cancelled.
bool removeSelected(Grid& list);
bool isStored(const Grid& list, int row);
// The Amount cells, read as money.
TypedCells::Column amountCells();
// A typed amount kept as money; a text that is no amount stays shown as typed, in the
// bad-amount look, and counts as 0.
void amountTyped(Grid& list, int row);
// Every payment not cancelled has an amount above 0 (or a text the save will name) and an
// account.
bool complete(const Grid& list);
// What the first payment short of that still wants, naming its row and box; empty when none.
QString incomplete(const Grid& list);
// Whether every typed payment reads as money; otherwise the first that does not is named.
bool typedReadableOrSay(Grid& list);
// What the payments not cancelled add up to.
Db::Currency paid(const Grid& list);
// What is still owed on an order of the total: the total less what is paid, the row being typed
// (editRow, -1 for none) counted at the amount typed so far.
Db::Currency owing(Db::Currency total, const Grid& list, int editRow = -1,
                   Db::Currency editAmount = {});
// The payments as the save takes them.
QList<PoPayment> records(const Grid& list);

} // namespace Stock::PoPayments
