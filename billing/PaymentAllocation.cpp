#include "billing/PaymentAllocation.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <algorithm>

namespace Billing {

using Db::Currency;

std::vector<AvailablePayment> availablePayments(const QString& payerk)
{
    const QString payer = payerk.isEmpty() ? QStringLiteral("p.[membership number] IS NULL")
                                           : QStringLiteral("p.[membership number] = ?");
    const QVariantList params = payerk.isEmpty() ? QVariantList() : QVariantList{QVariant(payerk)};
    const auto rows = DBCalls::gConn().openNative(
        QStringLiteral("SELECT p.[k] AS [k], p.[amount] - (SELECT TOTAL(l.[amount]) "
                       "FROM [payment link] l WHERE l.[payment] = p.[k] AND l.[refunded] IS NULL) "
                       "AS [avail] FROM [payments] p WHERE ") +
            payer +
            QStringLiteral(" AND p.[accountk] IS NULL AND p.[amount] > 0 "
                           "ORDER BY p.[stamp] DESC, p.[id] DESC"),
        params);
    std::vector<AvailablePayment> payments;
    for (; !rows->eof(); rows->moveNext()) {
        // Money left is counted in whole cents, so that the dust of old sums spends nothing.
        const Currency avail = rows->currencyValue(QStringLiteral("avail")).roundCents();
        if (avail > Currency())
            payments.push_back({rows->text(QStringLiteral("k")), avail});
    }
    return payments;
}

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
