/*
 * Reads which of a payer's payments still have money and splits that money over the bill lines.
 * availablePayments fetches them page by page until they cover the need; allocate then walks
 * payments and lines side by side and touches no database. The parts refer to both lists by index,
 * so neither may be reordered before the links are written.
 */
#include "billing/PaymentAllocation.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <algorithm>

namespace Billing {

using Db::Currency;

std::vector<AvailablePayment> availablePayments(const QString& payerk, Currency needed)
{
    // The payer's index gives the order, so a page costs its own rows only.
    const QString sql = QStringLiteral(
        "SELECT p.[k] AS [k], p.[amount] - (SELECT TOTAL(l.[amount]) FROM [payment link] l "
        "WHERE l.[payment] = p.[k] AND l.[refunded] IS NULL) AS [avail] FROM [payments] p "
        "WHERE p.[membership number] IS ?1 AND p.[accountk] IS NULL AND p.[amount] > 0 "
        "ORDER BY p.[stamp] DESC, p.[id] DESC LIMIT ?2 OFFSET ?3");
    // An empty key is bound as Null, and the IS in the query, unlike an equals sign, then matches
    // payments without a membership number.
    const QVariant payer = payerk.isEmpty() ? QVariant() : QVariant(payerk);
    std::vector<AvailablePayment> payments;
    Currency found;
    qint64 read = 0;
    // Pages grow from 8 to 32 to 128 rows, each starting after the rows already read. A page that
    // comes back short was the last one.
    for (qint64 page = 8;; page *= 4) {
        const auto rows = DBCalls::gConn().openNative(sql, {payer, page, read});
        qint64 count = 0;
        for (; !rows->eof(); rows->moveNext(), ++count) {
            // Money left is counted in whole cents, so that the dust of old sums spends nothing.
            const Currency avail = rows->currencyValue(QStringLiteral("avail")).roundCents();
            if (avail > Currency()) {
                payments.push_back({rows->text(QStringLiteral("k")), avail});
                found += avail;
            }
        }
        read += count;
        if (count < page || found >= needed)
            return payments;
    }
}

// With payments of 30 and 50 and pays of 40 and 60, the parts are 30 and 10 for the first line and
// 40 for the second, and unallocated ends at 20.
std::vector<AllocatedPart> allocate(const std::vector<AvailablePayment>& payments,
                                    const std::vector<Currency>& pays, Currency& unallocated)
{
    std::vector<AllocatedPart> parts;
    unallocated = {};
    std::size_t payment = 0;
    Currency avail = payments.empty() ? Currency() : payments.front().avail;
    for (std::size_t line = 0; line < pays.size(); ++line) {
        Currency remaining = pays[line];
        while (remaining > Currency()) {
            // Steps past used-up payments but stays on the last one, so the index remains valid
            // when the money runs out.
            while (avail <= Currency() && payment + 1 < payments.size())
                avail = payments[++payment].avail;
            if (avail <= Currency())
                break;
            const Currency amount = std::min(remaining, avail);
            parts.push_back({payment, line, amount});
            avail -= amount;
            remaining -= amount;
        }
        if (remaining > Currency())
            unallocated += remaining;
    }
    return parts;
}

} // namespace Billing
