/*
 * Loads a tax rate and writes it back through one field table, which names the columns taking
 * part. The record from load() must be kept and handed to save(), as it holds the values the new
 * ones are compared with.
 */
#include "settings/TaxRateRecord.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"

namespace TaxRateRecord {
namespace {

const Db::RecordFields& rateFields()
{
    static const Db::RecordFields fields{QStringLiteral("taxrate"),
                                         QStringLiteral("k"),
                                         QStringLiteral("tax rate"),
                                         QStringLiteral("name"),
                                         {{QStringLiteral("name"), QStringLiteral("Name")},
                                          {QStringLiteral("rate"), QStringLiteral("Rate")},
                                          {QStringLiteral("accountk"), QStringLiteral("Account")}}};
    return fields;
}

} // namespace

Db::LoadedRecord load(const QString& rateKey)
{
    return Db::LoadedRecord::read(DBCalls::gConn(), rateFields(), rateKey);
}

// Opens no transaction and commits nothing: that is left to the caller, whose connection is used.
// All three values are handed over, changed or not, and `loaded` sorts out which differ.
void save(Db::Connection& conn, const Db::LoadedRecord& loaded, const Rate& rate)
{
    loaded.save(conn, {{QStringLiteral("name"), rate.name},
                       {QStringLiteral("rate"), rate.rate},
                       {QStringLiteral("accountk"), rate.accountKey}});
}

} // namespace TaxRateRecord
