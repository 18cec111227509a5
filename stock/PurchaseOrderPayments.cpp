/*
 * Keeps an order's payments in the rows of a grid, which is the only place they are held until
 * records hands them over. fill loads the stored ones and add appends new ones; a row is stored
 * when its paymentk cell has text. Removing a stored row only marks it with kRemoved, so the sums
 * and checks skip it while records still passes it on. The payment cell holds the current amount
 * and oldPayment the amount the row began with.
 */
#include "stock/PurchaseOrderPayments.h"

#include "core/TypedCells.h"
#include "core/TypedNumbers.h"
#include "lists/IconTheme.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLevel.h"
#include "stock/Stock.h"
#include "stock/StockLog.h"

#include <QCoreApplication>

namespace Stock::PoPayments {
namespace {

// Only when both names are null is the payer unknown; with one of them null, the other is shown
// with the joining space kept.
QString poPaidByName(const Db::Recordset& rows)
{
    if (rows.isNull(QStringLiteral("Given Names")) && rows.isNull(QStringLiteral("Surname")))
        return QCoreApplication::translate("Stock", "? Unknown User");
    return rows.textOr(QStringLiteral("Given Names"), {}) + QLatin1Char(' ') +
           rows.textOr(QStringLiteral("Surname"), {});
}

} // namespace

// Replaces what the list held. A read error is caught inside, so sorting and redrawing come back
// on and the rows read so far stay.
void fill(Grid& list, Db::Recordset& rows)
{
    list.setRedraw(false);
    GridLevel& level = list.allLevels();
    level.setSorting(GridLevel::SortingOff);
    list.clear();
    try {
        for (; !rows.eof(); rows.moveNext()) {
            const int row = list.addRow(QString());
            list.rowStyle(row).picture = IconTheme::icon(QStringLiteral("money"));
            const QVariant amount =
                QVariant::fromValue(rows.currencyValue(QStringLiteral("Sumofamount")));
            list.setValue(row, QStringLiteral("paymentk"), rows.value(QStringLiteral("payment")));
            list.setValue(row, QStringLiteral("date"),
                          rows.dateValue(QStringLiteral("stamp")).date());
            list.setValue(row, QStringLiteral("paid by"), poPaidByName(rows));
            list.setValue(row, QStringLiteral("payment"), amount);
            // The same amount goes into both cells; later typing changes only payment, which lets
            // the save compare the two.
            list.setValue(row, QStringLiteral("oldPayment"), amount);
            if (!rows.isNull(QStringLiteral("accountk")))
                list.setValue(row, QStringLiteral("account"),
                              rows.value(QStringLiteral("accountk")));
        }
    } catch (const talvora::Error& error) {
        qCWarning(lcStock).noquote()
            << "The payments of an order were listed in part:" << error.message();
    }
    level.setSorting(GridLevel::SortingOn);
    list.setRedraw(true);
}

// No paymentk is set, and that is what makes isStored treat the row as new. Both amounts start at
// 0, so incomplete asks for an amount before anything else.
void add(Grid& list, const QString& payerKey, const QString& payerName, const QString& accountKey)
{
    list.setRedraw(false);
    const int row = list.addRow(QString());
    list.rowStyle(row).picture = IconTheme::icon(QStringLiteral("money"));
    list.setValue(row, QStringLiteral("memberk"), payerKey);
    list.setValue(row, QStringLiteral("paid by"), payerName);
    list.setValue(row, QStringLiteral("payment"), QVariant::fromValue(Db::Currency()));
    list.setValue(row, QStringLiteral("oldPayment"), QVariant::fromValue(Db::Currency()));
    list.setValue(row, QStringLiteral("account"), accountKey);
    list.setValue(row, QStringLiteral("date"), Clock::today());
    list.setRedraw(true);
}

bool isStored(const Grid& list, int row)
{
    return !list.text(row, QStringLiteral("paymentk")).isEmpty();
}

bool removeSelected(Grid& list)
{
    QList<int> ids;
    // Row ids are collected before anything changes, because removing a row shifts the numbers of
    // the rows after it and may change the selection.
    for (int i = 0; i < list.selectedCount(); ++i)
        ids << list.rowId(list.selectedRow(i));
    if (ids.isEmpty())
        return false;
    list.setRedraw(false);
    for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
        const int row = list.rowOfId(*it);
        // A row that is no longer in the list has nothing left to remove.
        if (row < 0)
            continue;
        if (isStored(list, row))
            list.setFilterValue(row, kRemoved);
        else
            list.removeRow(row);
    }
    list.setRedraw(true);
    return true;
}

// The one description of the amount column, shared by amountTyped, incomplete and
// typedReadableOrSay so that they judge the same cells.
TypedCells::Column amountCells()
{
    return {QStringLiteral("payment"), QStringLiteral("Payment")};
}

void amountTyped(Grid& list, int row)
{
    TypedCells::take(list, row, amountCells());
}

bool complete(const Grid& list)
{
    return incomplete(list).isEmpty();
}

// Stops at the first row that falls short, testing the amount before the account. Rows marked
// removed are not counted in the number shown: with row 0 removed, a fault in row 2 is reported as
// Payment 2.
QString incomplete(const Grid& list)
{
    int shown = 0;
    for (int row = 0; row < list.rowCount(); ++row) {
        if (list.filterValue(row) == kRemoved)
            continue;
        ++shown;
        // A payment that is no amount is named when the order is saved, so the save is offered.
        const bool refused = TypedCells::refused(list, row, amountCells());
        // Rounding comes before the comparison, so an amount of 0.004 counts as 0 and is asked for
        // again.
        const Db::Currency amount =
            cellmoney(list.value(row, QStringLiteral("payment"))).roundCents();
        if (!(refused || amount > Db::Currency()))
            return QStringLiteral("Payment %1: type a Payment above 0.").arg(shown);
        if (list.text(row, QStringLiteral("account")).isEmpty())
            return QStringLiteral("Payment %1: choose the Account it is paid from.").arg(shown);
    }
    return {};
}

bool typedReadableOrSay(Grid& list)
{
    return TypedCells::readableOrSay(list, {amountCells()});
}

Db::Currency paid(const Grid& list)
{
    Db::Currency sum;
    for (int row = 0; row < list.rowCount(); ++row)
        if (list.filterValue(row) != kRemoved)
            sum += cellmoney(list.value(row, QStringLiteral("payment")));
    return sum;
}

// Replaces the edited row's stored amount with the typed one by adding their difference. For a
// total of 100 with payments of 30 and 20, typing 50 over the 20 gives 50 + (50 - 20) = 80 paid
// and 20 owing. The result is negative when more is paid than the total. An editRow outside the
// list, or one marked removed, changes nothing.
Db::Currency owing(Db::Currency total, const Grid& list, int editRow, Db::Currency editAmount)
{
    Db::Currency paidSoFar = paid(list);
    if (editRow >= 0 && editRow < list.rowCount() && list.filterValue(editRow) != kRemoved)
        paidSoFar += editAmount - cellmoney(list.value(editRow, QStringLiteral("payment")));
    return (total - paidSoFar).roundCents();
}

// Rows marked removed are included with their flag set, since the save needs their keys to cancel
// them. The amounts are passed on unrounded.
QList<PoPayment> records(const Grid& list)
{
    QList<PoPayment> payments;
    for (int row = 0; row < list.rowCount(); ++row)
        payments.append({.key = list.text(row, QStringLiteral("paymentk")),
                         .payer = list.text(row, QStringLiteral("memberk")),
                         .date = list.value(row, QStringLiteral("date")).toDate(),
                         .amount = cellmoney(list.value(row, QStringLiteral("payment"))),
                         .oldAmount = cellmoney(list.value(row, QStringLiteral("oldPayment"))),
                         .account = list.text(row, QStringLiteral("account")),
                         .removed = list.filterValue(row) == kRemoved});
    return payments;
}

} // namespace Stock::PoPayments
