/*
 * Gives chosen members the class-fee package and makes its fees taxable, all in one transaction.
 * Both entry points differ only in the condition that picks the members, though give() also
 * changes the location setting once the data is written.
 */
#include "bench/support/ClassFeeFamily.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

namespace ClassFeeFamily {
namespace {

// The package's fees taxed at 10% GST at "bench.home", then `members` given the package.
void taxAndGive(Db::Connection& db, const LargeSchoolKeys& keys, const QString& members,
                const QVariantList& params)
{
    Db::Transaction tx(db);
    db.execNative(QStringLiteral("INSERT INTO accounts (db, k, name, acctype) VALUES "
                                 "(?, 'bench.gst', 'GST Collected', 7)"),
                  {keys.siteCode});
    db.execNative(QStringLiteral("INSERT INTO taxrate (db, k, name, rate, taxgroupk, "
                                 "taxlocationk, accountk) VALUES (?, 'bench.r1', 'GST', 0.1, "
                                 "'bench.g1', 'bench.home', 'bench.gst')"),
                  {keys.siteCode});
    db.execNative(QStringLiteral("UPDATE [item types] SET taxgroup = 'bench.g1', incTax = 1 "
                                 "WHERE k IN (SELECT itemk FROM [Fee Group Link] "
                                 "WHERE groupk = ?)"),
                  {keys.classFeePackage});
    // The package is bound as ?1, so a condition passed in `members` must number its own
    // parameters from ?2, in the order of `params`.
    db.execNative(QStringLiteral("UPDATE Members SET fees = ?1 WHERE ") + members,
                  QVariantList{keys.classFeePackage} + params);
    tx.commit();
}

} // namespace

void give(const LargeSchoolKeys& keys, const QString& member)
{
    // The first half of the condition still finds the member when Family is null, since comparing
    // with null matches no row.
    taxAndGive(DBCalls::gConn(), keys,
               QStringLiteral("k = ?2 OR Family = (SELECT Family FROM Members WHERE k = ?2)"),
               {member});
    DBCalls::settings().gLocation = QStringLiteral("bench.home");
}

void giveLocation(Db::Connection& db, const LargeSchoolKeys& keys, const QString& location)
{
    taxAndGive(db, keys, QStringLiteral("dojang = ?2"), {location});
}

} // namespace ClassFeeFamily
