/*
 * Loads an art's undeleted ratings in ascending points and finds the highest one a score reaches.
 * The search relies on that order, which the constructor does not check.
 */
#include "schedule/RatingLadder.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace Attendance {

RatingLadder RatingLadder::load(const QString& art)
{
    QList<Rung> rungs;
    auto rs = DBCalls::gConn().openNative(
        QStringLiteral("SELECT k, name, points, font FROM ratings WHERE artk = ? AND deleted IS "
                       "NULL ORDER BY points, id"),
        {art});
    for (; !rs->eof(); rs->moveNext()) {
        rungs << Rung{rs->text(QStringLiteral("k")), rs->text(QStringLiteral("name")),
                      rs->doubleValue(QStringLiteral("points")),
                      qint32(rs->value(QStringLiteral("font")).toLongLong())};
    }
    return RatingLadder(std::move(rungs));
}

bool RatingLadder::startsAtZero() const
{
    return !m_rungs.isEmpty() && m_rungs.first().points == 0;
}

int RatingLadder::rungFor(double points) const
{
    int reached = startsAtZero() ? 0 : -1;
    // Stops at the first rung above the score. With rungs at 0, 10, 10 and 25, a score of 10 gives
    // index 2 and -5 gives 0; were the first rung at 5, a score of 3 would give -1.
    for (int i = 0; i < m_rungs.size() && m_rungs.at(i).points <= points; ++i)
        reached = i;
    return reached;
}

} // namespace Attendance
