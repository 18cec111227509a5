// What a grading entrant is charged when fees or stock are dropped on the entry: one new bill
// with a line per dropped item, or order lines already billed tied to the entry as its fees.
// Each entrant is written whole or not at all, with the ledger lines of that entrant alone.
#pragma once

#include "platform/db/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Grading {

struct ChargeLine
{
    QString itemType;
    std::optional<bool> incTax; // the dropped row's own setting; none when it has none
    Db::Currency price;
    // Stock is an ordinary unsupplied bill line; anything else is a grading fee, supplied on
    // the event's day and filed under the entry.
    bool stock = false;
};

// One order for the member, ordered today by the current user, with one item per line, its
// sale and supply booked on a ledger block of its own and posted once, all in one transaction.
// No lines, no order. Raises talvora::Error with the text for staff when the order or an item
// cannot be saved; nothing of this member is kept then. Returns the reading of the accounts it
// was posted to, for the caller to run once it is saved and to tell the user when that fails.
[[nodiscard]] std::function<void()> chargeEntry(const QString& memberKey, const QString& entryKey,
                                                const QDate& eventDay,
                                                const QList<ChargeLine>& lines);

// Order lines already billed become the entry's grading fees, whoever they were billed to.
void tieOrderLines(const QString& entryKey, const QStringList& orderItemKeys);

} // namespace Grading
