/*
 * Writes a member's location or active mark straight to the members table, and turns a browser
 * selection into a report condition. Both writes describe the member as a Db::EditedRecord and run
 * the update inside Db::goneByName, so that a row deleted elsewhere is reported under the name the
 * list showed.
 */
#include "members/MemberMoves.h"

#include "core/DBCalls.h"
#include "core/ReportParams.h"
#include "platform/base/Error.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"

namespace Members {

namespace {
Db::EditedRecord memberRecord(const ListedMember& member)
{
    return {QStringLiteral("members"), QStringLiteral("k"), member.key, QStringLiteral("member"),
            member.name};
}
} // namespace

ListedMember listedMember(const Grid& grid, int row, const QString& key)
{
    // simplified() drops the outer space left when one of the names is empty and joins double
    // spaces.
    return {key, (grid.text(row, QStringLiteral("firstname")) + QLatin1Char(' ') +
                  grid.text(row, QStringLiteral("lastname")))
                     .simplified()};
}

void moveToLocation(Db::Connection& conn, const QList<ListedMember>& members,
                    const QString& locationKey, const QString& locationName)
{
    // The text ends without a full stop because each handler below finishes it in its own way.
    // Both values go into one arg call, so a "%1" inside a location name is not taken for a
    // placeholder.
    const auto notMoved = [&](const QString& why) {
        return QStringLiteral("No member was moved to %1: %2\nThe members stay where they were")
            .arg(locationName, why);
    };
    // The transaction lives inside the try block, so it has ended before a handler builds its
    // message.
    try {
        Db::Transaction tx(conn);
        for (const ListedMember& member : members)
            Db::goneByName(memberRecord(member), [&] {
                Db::updateRecord(conn, QStringLiteral("update members set dojang=? where [k]=?"),
                                 {locationKey, member.key}, QStringLiteral("member"));
            });
        // Reached only when every update succeeded; one failure leaves the loop and skips the
        // commit for all members.
        tx.commit();
    } catch (const Db::RecordGoneError& gone) {
        // Another drop would find it gone again.
        throw Db::RecordGoneError(notMoved(gone.message()) + QLatin1Char('.'), 0, gone.sql());
    } catch (const talvora::Error& error) {
        throw talvora::Error(notMoved(error.message()) + QStringLiteral("; try the drop again."));
    }
}

void setActive(Db::Connection& conn, const ListedMember& member, bool active)
{
    Db::goneByName(memberRecord(member), [&] {
        Db::updateRecord(conn, QStringLiteral("update members set active=? where [k]=?"),
                         {active, member.key}, QStringLiteral("member"));
    });
}

QString listParam(const Grid& grid, const QString& kind, const QString& field,
                  const QString& artKey, const QString& locationKey)
{
    if (kind == QLatin1String("Student")) {
        QStringList members;
        for (int i = 0; i < grid.selectedCount(); ++i) {
            const int row = grid.selectedRow(i);
            // A selection can mix kinds of row; only the "Student" ones add their key.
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
