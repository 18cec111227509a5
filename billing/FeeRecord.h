// A fee of the price book as its editor stores it: a new fee, or the fields the user changed of
// a stored one.
#pragma once

#include "platform/db/ChangedFields.h"
#include "platform/db/Currency.h"

#include <QString>

namespace FeeRecord {

struct Fee
{
    QString name;
    Db::Currency total;
    QString categoryKey; // an [item categories] id
    bool includesTax = false;
    QString taxGroupKey; // "" for none
    QString frequency;   // the charging code; set once, when the fee is made
};

// The stored fee as the editor loads it; isStored() is false when there is none of the key.
Db::LoadedRecord load(const QString& feeKey);
Fee fee(const Db::LoadedRecord& loaded);

// Stores a new fee and returns its key.
QString add(const Fee& fee);
// Writes the fields of `fee` that differ from `loaded`, refusing as Db::updateChanged does.
void save(const Db::LoadedRecord& loaded, const Fee& fee);

} // namespace FeeRecord
