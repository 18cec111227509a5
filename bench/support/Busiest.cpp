#include "bench/support/Busiest.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"

namespace Busiest {

QString location()
{
    return DBCalls::gConn()
        .scalarNative(QStringLiteral("SELECT dojang FROM Members GROUP BY dojang ORDER BY "
                                     "COUNT(*) DESC LIMIT 1"))
        .toString();
}

QString classOf(const QString& location, const QString& art)
{
    return DBCalls::gConn()
        .scalarNative(QStringLiteral("SELECT t.class FROM Attendance a JOIN ClassTimes t ON "
                                     "t.k = a.class JOIN Classes c ON c.k = t.class WHERE "
                                     "c.dojang = ? AND c.art = ? GROUP BY t.class ORDER BY "
                                     "COUNT(*) DESC LIMIT 1"),
                      {location, art})
        .toString();
}

} // namespace Busiest
