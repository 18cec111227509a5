/*
 * Reads one supplier row and writes back the fields that changed, both driven by a single
 * description of the table, its key and its columns. load reads through the global connection,
 * while save takes the caller's, so the write belongs to the caller's transaction. The record that
 * load returns has to be kept until save, because the new values are compared with it.
 */
#include "stock/SupplierRecord.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"

namespace SupplierRecord {
namespace {

const Db::RecordFields& supplierFields()
{
    // Built on the first call and shared by reference from then on. Each column listed here comes
    // again in save under the same spelling, brackets included, so a new column has to be added in
    // both places.
    static const Db::RecordFields fields{
        QStringLiteral("[External Suppliers]"),
        QStringLiteral("k"),
        QStringLiteral("supplier"),
        QStringLiteral("name"),
        {{QStringLiteral("name"), QStringLiteral("Name")},
         {QStringLiteral("phone"), QStringLiteral("Phone")},
         {QStringLiteral("fax"), QStringLiteral("Fax")},
         {QStringLiteral("mobile"), QStringLiteral("Mobile")},
         {QStringLiteral("email"), QStringLiteral("Email")},
         {QStringLiteral("[street address]"), QStringLiteral("Street")},
         {QStringLiteral("suburb"), QStringLiteral("Suburb")},
         {QStringLiteral("[state]"), QStringLiteral("State")},
         {QStringLiteral("country"), QStringLiteral("Country")},
         {QStringLiteral("postcode"), QStringLiteral("Postcode")},
         {QStringLiteral("active"), QStringLiteral("Active")}}};
    return fields;
}

} // namespace

Db::LoadedRecord load(const QString& supplierKey)
{
    return Db::LoadedRecord::read(DBCalls::gConn(), supplierFields(), supplierKey);
}

void save(Db::Connection& conn, const Db::LoadedRecord& loaded, const Supplier& s)
{
    loaded.save(conn, {{QStringLiteral("name"), s.name},
                       {QStringLiteral("phone"), s.phone},
                       {QStringLiteral("fax"), s.fax},
                       {QStringLiteral("mobile"), s.mobile},
                       {QStringLiteral("email"), s.email},
                       {QStringLiteral("[street address]"), s.street},
                       {QStringLiteral("suburb"), s.suburb},
                       {QStringLiteral("[state]"), s.state},
                       {QStringLiteral("country"), s.country},
                       {QStringLiteral("postcode"), s.postcode},
                       {QStringLiteral("active"), s.active}});
}

} // namespace SupplierRecord
