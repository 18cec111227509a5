/*
 * Loads one item type for editing and saves it back through Db::LoadedRecord. itemFields describes
 * the table and its fields for load, and save passes new values under the same field names, so the
 * two lists must be changed together.
 */
#include "stock/StockItemRecord.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"

namespace StockItemRecord {
namespace {

// Built once, on first use. The first text of each pair is the column name, with brackets where it
// contains a space; loadedBuy and save must spell it the same way.
const Db::RecordFields& itemFields()
{
    static const Db::RecordFields fields{
        QStringLiteral("[item types]"),
        QStringLiteral("k"),
        QStringLiteral("item"),
        QStringLiteral("name"),
        {{QStringLiteral("name"), QStringLiteral("Name")},
         {QStringLiteral("parent"), QStringLiteral("Category")},
         {QStringLiteral("icon"), QStringLiteral("Icon")},
         {QStringLiteral("[default buy]"), QStringLiteral("Default Buy Price")},
         {QStringLiteral("[default sell]"), QStringLiteral("Default Sell Price")},
         {QStringLiteral("reorderlevel"), QStringLiteral("Reorder Level")},
         {QStringLiteral("minimumreorder"), QStringLiteral("Minimum Reorder")},
         {QStringLiteral("incTax"), QStringLiteral("Includes Tax")},
         {QStringLiteral("taxgroup"), QStringLiteral("Tax Group")}}};
    return fields;
}

} // namespace

Db::LoadedRecord load(const QString& itemKey)
{
    return Db::LoadedRecord::read(DBCalls::gConn(), itemFields(), itemKey);
}

// Gives the cost as it was when the record was loaded; Null or an unreadable value becomes 0.
Db::Currency loadedBuy(const Db::LoadedRecord& loaded)
{
    return Db::Currency::tryFromVariant(loaded.value(QStringLiteral("[default buy]")))
        .value_or(Db::Currency());
}

// An empty tax group is stored as Null, because setitemrow takes only Null to mean untaxed. A
// category key that is no number becomes 0.
void save(Db::Connection& conn, const Db::LoadedRecord& loaded, const Item& item)
{
    loaded.save(conn, {{QStringLiteral("name"), item.name},
                       {QStringLiteral("parent"), item.categoryKey.toLongLong()},
                       {QStringLiteral("icon"), item.icon},
                       {QStringLiteral("[default buy]"), QVariant::fromValue(item.buy)},
                       {QStringLiteral("[default sell]"), QVariant::fromValue(item.sell)},
                       {QStringLiteral("reorderlevel"), item.reorderLevel},
                       {QStringLiteral("minimumreorder"), item.minimumReorder},
                       {QStringLiteral("incTax"), item.includesTax},
                       {QStringLiteral("taxgroup"),
                        item.taxGroupKey.isEmpty() ? QVariant() : QVariant(item.taxGroupKey)}});
}

} // namespace StockItemRecord
