// A tax rate as the Taxes page of the options stores it: the fields the user changed of a stored
// rate, on condition that the file still holds what the page loaded.
#pragma once

#include "platform/db/ChangedFields.h"

#include <QString>

namespace Db {
class Connection;
}

namespace TaxRateRecord {

struct Rate
{
    QString name;
    double rate = 0; // a fraction: 0.1 for 10 %
    QString accountKey;
};

Db::LoadedRecord load(const QString& rateKey);
// Writes what differs from `loaded` in the caller's transaction, refusing as
// Db::updateChanged does.
void save(Db::Connection& conn, const Db::LoadedRecord& loaded, const Rate& rate);

} // namespace TaxRateRecord
