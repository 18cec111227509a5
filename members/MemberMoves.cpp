#include "members/MemberMoves.h"

#include "core/DBCalls.h"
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
    const auto quoted = [](const QString& key) {
        return QLatin1Char('\'') + DBCalls::sqlquote(key) + QLatin1Char('\'');
    };
    if (kind == QLatin1String("Student")) {
        QStringList members;
        for (int i = 0; i < grid.selectedCount(); ++i) {
            const int row = grid.selectedRow(i);
            if (grid.text(row, QStringLiteral("is")) == QLatin1String("Student"))
                members << quoted(grid.text(row, QStringLiteral("k")));
        }
        if (members.isEmpty())
            return QStringLiteral("(FALSE)");
        return QStringLiteral("((%1) in (%2))").arg(field, members.join(QLatin1Char(',')));
    }
    if (kind == QLatin1String("Art"))
        return QStringLiteral("((%1) = %2)").arg(field, quoted(artKey));
    if (kind == QLatin1String("Venue"))
        return QStringLiteral("((%1) = %2)").arg(field, quoted(locationKey));
    return QStringLiteral("(TRUE)");
}

} // namespace Members
