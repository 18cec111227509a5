#include "members/MemberMoves.h"

#include "core/DBCalls.h"
#include "core/ReportParams.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"

namespace Members {

void moveToLocation(Db::Connection& conn, const QStringList& keys, const QString& locationKey,
                    const QString& locationName)
{
    try {
        Db::Transaction tx(conn);
        for (const QString& key : keys)
            Db::updateRecord(conn, QStringLiteral("update members set dojang=? where [k]=?"),
                             {locationKey, key}, QStringLiteral("member"));
        tx.commit();
    } catch (const talvora::Error& error) {
        throw talvora::Error(QStringLiteral("No member was moved to %1: %2\nThe members stay "
                                            "where they were; try the drop again.")
                                 .arg(locationName, error.message()));
    }
}

void setActive(Db::Connection& conn, const QString& key, bool active)
{
    Db::updateRecord(conn, QStringLiteral("update members set active=? where [k]=?"), {active, key},
                     QStringLiteral("member"));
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
