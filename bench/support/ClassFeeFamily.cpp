#include "bench/support/ClassFeeFamily.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

namespace ClassFeeFamily {

void give(const LargeSchoolKeys& keys, const QString& member)
{
    Db::Connection& db = DBCalls::gConn();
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
    db.execNative(QStringLiteral("UPDATE Members SET fees = ?1 WHERE k = ?2 OR Family = "
                                 "(SELECT Family FROM Members WHERE k = ?2)"),
                  {keys.classFeePackage, member});
    tx.commit();
    DBCalls::settings().gLocation = QStringLiteral("bench.home");
}

} // namespace ClassFeeFamily
