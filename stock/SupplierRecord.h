// A supplier as its window stores it: the fields the user changed, on condition that the file
// still holds what the window was filled from.
#pragma once

#include "platform/db/ChangedFields.h"

#include <QString>

namespace Db {
class Connection;
}

namespace SupplierRecord {

struct Supplier
{
    QString name;
    QString phone;
    QString fax;
    QString mobile;
    QString email;
    QString street;
    QString suburb;
    QString state;
    QString country;
    QString postcode;
    bool active = true;
};

Db::LoadedRecord load(const QString& supplierKey);
// Writes what differs from `loaded` in the caller's transaction, refusing as
// Db::updateChanged does.
void save(Db::Connection& conn, const Db::LoadedRecord& loaded, const Supplier& supplier);

} // namespace SupplierRecord
