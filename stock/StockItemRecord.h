// A stock item without sizes as its editor stores it: the fields the user changed, on condition
// that the file still holds what the editor was filled from.
#pragma once

#include "platform/db/ChangedFields.h"
#include "platform/db/Currency.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace Db {
class Connection;
}

namespace StockItemRecord {

struct Item
{
    QString name;
    QString categoryKey;
    QVariant icon; // the picture's bytes, Null for none
    Db::Currency buy;
    Db::Currency sell;
    QVariant reorderLevel; // Null for none
    QVariant minimumReorder;
    bool includesTax = false;
    QString taxGroupKey;
};

Db::LoadedRecord load(const QString& itemKey);
// The buy price the editor was filled from: stock on hand is carried at it.
Db::Currency loadedBuy(const Db::LoadedRecord& loaded);
// Writes what differs from `loaded` in the caller's transaction, refusing as
// Db::updateChanged does.
void save(Db::Connection& conn, const Db::LoadedRecord& loaded, const Item& item);

} // namespace StockItemRecord
