// The one-off fees of a fee package (fees of frequency 2), charged once when a member is first
// saved on the package or moved to it: one order for all of them, each fee a supplied item
// booked through the save's ledger block.
#pragma once

#include "platform/db/Currency.h"

#include <QList>
#include <QString>
#include <optional>

class LedgerBlock;

namespace OneOffFees {

struct Fee
{
    QString itemTypeKey;
    std::optional<bool> incTax; // the item type's own setting; none when it has none
    Db::Currency price;
};

// The package's live one-off fees; none for no package.
QList<Fee> ofPackage(const QString& packageKey);

// Raises one order for the member, taken by the current user, with one item supplied to the
// member per fee, and posts the block. Raises MemberSaveError ("Critical Error") when the order
// or an item cannot be raised; the caller's transaction then takes back what was written.
void charge(const QString& memberKey, const QList<Fee>& fees, LedgerBlock& ledger);

} // namespace OneOffFees
