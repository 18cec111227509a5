// How a payer's money is spent on the bills of a transaction: the payer's payments that still
// have money left, newest first, each spent on the lines' Pay amounts in list order. One line
// may take parts of several payments and one payment may pay several lines; each part is one
// link.
#pragma once

#include "platform/db/Currency.h"

#include <QString>
#include <cstddef>
#include <vector>

namespace Billing {

struct AvailablePayment
{
    QString k;
    Db::Currency avail; // its amount less its links, in whole cents
};

struct AllocatedPart
{
    std::size_t payment; // index into the payments
    std::size_t line;    // index into the pays
    Db::Currency amount;
};

// The payments of a member (of no listed member when the key is empty) with money left, newest
// stamp first and, within a day, the latest first. Payments to suppliers and refunded links
// count nowhere; a payout never has money left. Read only as far as they cover `needed`: the
// older ones are never spent on it, and a long history is not read at every save.
std::vector<AvailablePayment> availablePayments(const QString& payerk, Db::Currency needed);

// Spends the payments in order on the pays in order; a pay of 0 or below takes nothing.
// `unallocated` receives what the payments could not cover.
std::vector<AllocatedPart> allocate(const std::vector<AvailablePayment>& payments,
                                    const std::vector<Db::Currency>& pays,
                                    Db::Currency& unallocated);

} // namespace Billing
