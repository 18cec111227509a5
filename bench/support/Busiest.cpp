/*
 * Finds the location with the most members and the class with the most attendances, each by one
 * grouped query that keeps the top row. The overloads without a connection pass on the program's
 * own.
 */
#include "bench/support/Busiest.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"

namespace Busiest {

QString location()
{
    return location(DBCalls::gConn());
}

QString location(Db::Connection& conn)
{
    return conn
        .scalarNative(QStringLiteral("SELECT dojang FROM Members GROUP BY dojang ORDER BY "
                                     "COUNT(*) DESC LIMIT 1"))
        .toString();
}

QString classOf(const QString& location, const QString& art)
{
    return classOf(DBCalls::gConn(), location, art);
}

QString classOf(Db::Connection& conn, const QString& location, const QString& art)
{
    // An attendance's class column holds a ClassTimes key, so the times of one class are added
    // together: times with 30 and 25 attendances make 55 and beat a class with a single time of
    // 40.
    return conn
        .scalarNative(QStringLiteral("SELECT t.class FROM Attendance a JOIN ClassTimes t ON "
                                     "t.k = a.class JOIN Classes c ON c.k = t.class WHERE "
                                     "c.dojang = ? AND c.art = ? GROUP BY t.class ORDER BY "
                                     "COUNT(*) DESC LIMIT 1"),
                      {location, art})
        .toString();
}

} // namespace Busiest
