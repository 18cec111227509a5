#include "schedule/Ratings.h"

#include "core/DBCalls.h"
#include "core/Log.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "schedule/RatingLadder.h"
#include "schedule/RatingProgress.h"

#include <optional>

namespace Attendance {
namespace {

Db::Connection& conn()
{
    return DBCalls::gConn();
}

QString updatingText()
{
    return QStringLiteral("Updating Ratings");
}

// The first day of the art's rating window, as a serial: the art's rating days before today.
// Null when there is no such art.
QVariant windowStart(const QString& art)
{
    return conn().scalarNative(
        QStringLiteral("SELECT dateadd('d', -ifnull(ratingdays, 0), date()) FROM art WHERE k = ?"),
        {art});
}

// One row per member with attendance at the art's (?1) classes on or after the day ?2: the sum
// of the points of those lessons, then the member.
QString pointsQuery(const QString& condition)
{
    return QStringLiteral("SELECT total(ct.points) AS points, a.member FROM Attendance a "
                          "JOIN ClassTimes ct ON ct.k = a.class JOIN Classes c ON c.k = ct.class "
                          "WHERE c.art = ?1 AND a.[when] >= ?2") +
           condition + QStringLiteral(" GROUP BY a.member");
}

void clearRating(const QString& art, const QString& member)
{
    conn().execNative(
        QStringLiteral("UPDATE [student art] SET ratingk = NULL WHERE memberk = ? AND artk = ?"),
        {member, art});
}

void setRating(const QString& art, const QString& member, const QString& rung)
{
    const qint64 changed = conn().execNative(
        QStringLiteral("UPDATE [student art] SET ratingk = ? WHERE memberk = ? AND artk = ?"),
        {rung, member, art});
    if (changed == 0)
        conn().execNative(QStringLiteral("INSERT INTO [student art] (memberk, artk, ratingk) "
                                         "VALUES (?, ?, ?)"),
                          {member, art, rung});
}

// Shows the progress window for as long as it lives.
class ProgressShown
{
public:
    ProgressShown(RatingProgress* progress, const QString& title) : m_progress(progress)
    {
        if (m_progress)
            m_progress->open(title);
    }
    ~ProgressShown()
    {
        if (m_progress)
            m_progress->close();
    }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

private:
    RatingProgress* m_progress;
};

struct Art
{
    QString k;
    QString name;
};

QList<Art> artsWhere(const QString& condition)
{
    QList<Art> arts;
    auto rs = conn().openNative(QStringLiteral("SELECT k, name FROM art WHERE ") + condition +
                                QStringLiteral(" ORDER BY name, id"));
    for (; !rs->eof(); rs->moveNext())
        arts << Art{rs->text(QStringLiteral("k")), rs->text(QStringLiteral("name"))};
    return arts;
}

QString artMessage(const Art& art)
{
    return QStringLiteral("Updating Ratings for %1...").arg(art.name);
}

// The member's rating in one art, written; the rung reached, if any.
std::optional<Rung> rateMember(const QString& art, const QString& member)
{
    Db::Transaction transaction(conn());
    const RatingLadder ladder = RatingLadder::load(art);
    int rung = -1;
    if (!ladder.isEmpty()) {
        const QVariant points = conn().scalarNative(
            pointsQuery(QStringLiteral(" AND a.member = ?3")), {art, windowStart(art), member});
        rung =
            points.isNull() ? (ladder.startsAtZero() ? 0 : -1) : ladder.rungFor(points.toDouble());
    }
    std::optional<Rung> reached;
    if (rung < 0) {
        clearRating(art, member);
    } else {
        reached = ladder.rungs().at(rung);
        setRating(art, member, reached->k);
    }
    transaction.commit();
    return reached;
}

void rateArt(const QString& art, RatingProgress* stepping)
{
    Db::Transaction transaction(conn());
    const RatingLadder ladder = RatingLadder::load(art);
    const QList<Rung>& rungs = ladder.rungs();
    conn().execNative(QStringLiteral("UPDATE [student art] SET ratingk = ? WHERE artk = ?"),
                      {ladder.startsAtZero() ? QVariant(rungs.first().k) : QVariant(), art});
    if (!ladder.isEmpty()) {
        // The points of all members at once, sorted by the rung they reach.
        QList<QStringList> membersOn(rungs.size());
        auto points = conn().openNative(pointsQuery({}), {art, windowStart(art)});
        for (; !points->eof(); points->moveNext()) {
            const int rung = ladder.rungFor(points->doubleValue(QStringLiteral("points")));
            if (rung >= 0)
                membersOn[rung] << points->text(QStringLiteral("member"));
        }
        for (int rung = 0; rung < rungs.size(); ++rung) {
            if (stepping)
                stepping->advance();
            for (const QString& member : std::as_const(membersOn.at(rung)))
                setRating(art, member, rungs.at(rung).k);
        }
    }
    transaction.commit();
}

} // namespace

void updateMemberRatings(const QString& art, const QString& member, bool notify,
                         RatingProgress* progress, const RatingShown& shown)
{
    const auto rate = [&](const QString& artKey) {
        const std::optional<Rung> reached = rateMember(artKey, member);
        if (notify && shown)
            shown(member, reached ? reached->name : QString(), reached ? reached->font : 0);
    };
    if (art.compare(QLatin1String("all"), Qt::CaseInsensitive) != 0) {
        rate(art);
        return;
    }
    const QList<Art> arts = artsWhere(QStringLiteral("deleted IS NULL"));
    ProgressShown shownProgress(progress, updatingText());
    for (const Art& a : arts) {
        if (progress) {
            progress->setRange(4);
            progress->message(artMessage(a));
        }
        rate(a.k);
    }
}

void updateArtRatings(const QString& art, bool stepProgress, RatingProgress* progress)
{
    if (art.compare(QLatin1String("all"), Qt::CaseInsensitive) != 0) {
        rateArt(art, stepProgress ? progress : nullptr);
        return;
    }
    const QList<Art> arts = artsWhere(QStringLiteral("deleted IS NULL AND display"));
    {
        ProgressShown shownProgress(progress, updatingText());
        if (progress)
            progress->setRange(int(arts.size()));
        for (const Art& a : arts) {
            if (progress)
                progress->message(artMessage(a));
            try {
                rateArt(a.k, progress);
            } catch (const talvora::Error& e) {
                qCWarning(lcErrors).noquote()
                    << QStringLiteral("Ratings of %1 (%2) not updated: %3")
                           .arg(a.name, a.k, e.message());
            }
        }
    }
    const qint32 today = qint32(Db::toSerial(Clock::today()));
    DBCalls::settings().gLastRatings = today;
    try {
        DBCalls::setsysvar(QStringLiteral("Last Ratings"), QString::number(today));
    } catch (const talvora::Error& e) {
        qCWarning(lcErrors).noquote()
            << QStringLiteral("The day of the last ratings not kept: %1").arg(e.message());
    }
}

} // namespace Attendance
