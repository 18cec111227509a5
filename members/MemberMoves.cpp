#include "members/MemberMoves.h"

#include "core/DBCalls.h"
#include "core/ReportParams.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"

namespace Members {

void moveToLocation(Db::Connection& conn, const QStringList& keys, const QString& locationKey)
{
    Db::Transaction tx(conn);
    for (const QString& key : keys)
        conn.execute(QStringLiteral("update members set dojang=? where [k]=?"), {locationKey, key});
    tx.commit();
}

void setActive(Db::Connection& conn, const QString& key, bool active)
{
    conn.execute(QStringLiteral("update members set active=? where [k]=?"), {active, key});
}

QString listParam(const Grid& grid, const QString& kind, const QString& field,
                  const QString& artKey, const QString& locationKey)
{
    if (kind == QLatin1String("Student")) {
        QStringList members;
        for (int i = 0; i < grid.selectedCount(); ++i) {
            const int row = grid.selectedRow(i);
            if (grid.text(row, QStringLiteral("is")) == QLatin1String("Student"))
                members << grid.text(row, QStringLiteral("k"));
        }
        return ReportParams::in(field, members);
    }
    if (kind == QLatin1String("Art"))
        return ReportParams::equals(field, artKey);
    if (kind == QLatin1String("Venue"))
        return ReportParams::equals(field, locationKey);
    return ReportParams::all();
}

} // namespace Members
