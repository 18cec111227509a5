/*
 * Proposes a level in two steps: the listed gradings are searched for the latest one within the
 * bound, then the database is asked for the belt above it.
 */
#include "members/NextLevel.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace NextLevel {

Bound beforeEvent(const QDateTime& eventTime)
{
    return {eventTime, false};
}

Bound upToDay(const QDate& day)
{
    return {QDateTime(day, QTime(0, 0)), true};
}

// One pass suffices whatever the order of the list, as noted carries the latest time accepted so
// far.
std::optional<QString> previousGrade(const QList<Listed>& listed, const Bound& bound)
{
    // Nothing dated before the calendar's day zero counts.
    QDateTime noted(QDate(1899, 12, 30), QTime(0, 0));
    std::optional<QString> previous;
    for (const Listed& row : listed) {
        // A time equal to noted is skipped too, which lets the first listed of several win.
        if (!row.when.isValid() || row.when <= noted)
            continue;
        if (bound.inclusive ? row.when > bound.limit : row.when >= bound.limit)
            continue;
        noted = row.when;
        previous = row.result;
    }
    return previous;
}

QString after(Db::Connection& conn, const QString& artKey, const std::optional<QString>& previous)
{
    // A previous grade of "" still takes the first query, where only no value at all asks for the
    // lowest belt.
    const auto belts =
        previous
            ? conn.openRecordset(
                  QStringLiteral("SELECT b.k FROM Belts AS b, Belts AS a WHERE a.k = ? AND "
                                 "b.art = ? AND b.level > a.level ORDER BY b.Level"),
                  {*previous, artKey})
            : conn.openRecordset(
                  QStringLiteral("SELECT b.k FROM Belts AS b WHERE b.art = ? ORDER BY b.Level"),
                  {artKey});
    return belts->eof() ? QString() : belts->textOr(QStringLiteral("k"), {});
}

QString propose(Db::Connection& conn, const QString& artKey, const QList<Listed>& listed,
                const Bound& bound)
{
    return after(conn, artKey, previousGrade(listed, bound));
}

} // namespace NextLevel
