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

#include <QHash>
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

// The same for every member of the art at once, read from the art's class times through their
// lessons in the window: the planner would otherwise walk every attendance ever recorded, in
// member order, to spare itself the grouping. A member whose lessons spell the key in more than
// one letter case is named by the same spelling whichever way the rows are read.
QString artPointsQuery()
{
    return QStringLiteral(
        "SELECT total(ct.points) AS points, min(a.member COLLATE BINARY) AS member FROM Classes c "
        "JOIN ClassTimes ct ON ct.class = c.k CROSS JOIN Attendance a ON a.class = ct.k "
        "WHERE c.art = ?1 AND a.[when] >= ?2 GROUP BY a.member");
}

// The condition that a key column lies after `after` and up to `upTo` (either end left open
// when Null), with the values it takes: written only for the ends given, so that the column's
// index reads the range alone.
struct KeyRange
{
    QString condition;
    QVariantList values;
};
KeyRange keyRange(const QString& column, const QVariant& after, const QVariant& upTo)
{
    KeyRange range;
    if (!after.isNull()) {
        range.condition += QStringLiteral(" AND %1 > ?").arg(column);
        range.values << after;
    }
    if (!upTo.isNull()) {
        range.condition += QStringLiteral(" AND %1 <= ?").arg(column);
        range.values << upTo;
    }
    return range;
}

// The same for the members of a range, read from the range's attendance in member order, so
// that it costs the range's lessons.
std::unique_ptr<Db::Recordset> rangePoints(const QString& art, const QVariant& after,
                                           const QVariant& upTo)
{
    const KeyRange range = keyRange(QStringLiteral("a.member"), after, upTo);
    return conn().openNative(
        QStringLiteral("SELECT total(ct.points) AS points, min(a.member COLLATE BINARY) AS "
                       "member FROM Attendance a "
                       "CROSS JOIN ClassTimes ct ON ct.k = a.class CROSS JOIN Classes c ON "
                       "c.k = ct.class WHERE a.[when] >= ? AND c.art = ?") +
            range.condition + QStringLiteral(" GROUP BY a.member"),
        QVariantList{windowStart(art), art} + range.values);
}

// The key `count` members after `after` (from the first when Null): the end of the next range
// of members; Null when fewer are left.
QVariant rangeEnd(const QVariant& after, qsizetype count)
{
    const KeyRange range = keyRange(QStringLiteral("k"), after, {});
    return conn().scalarNative(QStringLiteral("SELECT k FROM Members WHERE 1") + range.condition +
                                   QStringLiteral(" ORDER BY k LIMIT 1 OFFSET ?"),
                               range.values + QVariantList{qMax<qsizetype>(0, count - 1)});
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

template <typename Art> QList<Art> artsWhere(const QString& condition)
{
    QList<Art> arts;
    auto rs = conn().openNative(QStringLiteral("SELECT k, name FROM art WHERE ") + condition +
                                QStringLiteral(" ORDER BY name, id"));
    for (; !rs->eof(); rs->moveNext())
        arts << Art{rs->text(QStringLiteral("k")), rs->text(QStringLiteral("name"))};
    return arts;
}

QString artMessage(const QString& name)
{
    return QStringLiteral("Updating Ratings for %1...").arg(name);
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

void advance(RatingProgress* stepping, int steps)
{
    for (int i = 0; stepping && i < steps; ++i)
        stepping->advance();
}

bool sameRating(const QVariant& stored, const QVariant& wanted)
{
    if (stored.isNull() || wanted.isNull())
        return stored.isNull() == wanted.isNull();
    return stored.toString() == wanted.toString();
}

// The arts "all" stands for.
struct NamedArt
{
    QString k;
    QString name;
};
QList<NamedArt> liveArts()
{
    return artsWhere<NamedArt>(QStringLiteral("deleted IS NULL"));
}

bool everyArt(const QString& art)
{
    return art.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0;
}

RatingReached rated(const QString& art, const QString& member)
{
    const std::optional<Rung> reached = rateMember(art, member);
    return {art, reached ? reached->name : QString(), reached ? reached->font : 0};
}

} // namespace

void updateMemberRatings(const QString& art, const QString& member, bool notify,
                         RatingProgress* progress, const RatingShown& shown)
{
    const auto rate = [&](const QString& artKey) {
        const RatingReached reached = rated(artKey, member);
        if (notify)
            tellRatings(member, {reached}, shown);
    };
    if (!everyArt(art)) {
        rate(art);
        return;
    }
    const QList<NamedArt> arts = liveArts();
    ProgressShown shownProgress(progress, updatingText());
    for (const NamedArt& a : arts) {
        if (progress) {
            progress->setRange(4);
            progress->message(artMessage(a.name));
        }
        rate(a.k);
    }
}

RatingsReached writeMemberRatings(const QString& art, const QString& member)
{
    if (!everyArt(art))
        return {rated(art, member)};
    RatingsReached reached;
    for (const NamedArt& a : liveArts())
        reached << rated(a.k, member);
    return reached;
}

void tellRatings(const QString& member, const RatingsReached& reached, const RatingShown& shown)
{
    if (!shown)
        return;
    for (const RatingReached& r : reached)
        shown(member, r.art, r.rung, r.font);
}

void updateArtRatings(const QString& art, bool stepProgress, RatingProgress* progress)
{
    if (art.compare(QLatin1String("all"), Qt::CaseInsensitive) != 0) {
        Db::Transaction transaction(conn());
        ArtRatingChanges changes(art);
        advance(stepProgress ? progress : nullptr, changes.rungs());
        changes.writeAll();
        transaction.commit();
        return;
    }
    ProgressShown shownProgress(progress, updatingText());
    DailyRatingRun run(DailyRatingRun::Batch, progress);
    if (progress)
        progress->setRange(run.arts());
    while (!run.done()) {
        if (progress && run.startsArt() && run.art() < run.arts())
            progress->message(run.message());
        run.next();
    }
}

ArtRatingChanges::ArtRatingChanges(const QString& art) : ArtRatingChanges(art, {}, {}, false) {}

ArtRatingChanges::ArtRatingChanges(const QString& art, const QVariant& after, const QVariant& upTo)
    : ArtRatingChanges(art, after, upTo, true)
{}

ArtRatingChanges::ArtRatingChanges(const QString& art, const QVariant& after, const QVariant& upTo,
                                   bool ranged)
    : m_art(art)
{
    const RatingLadder ladder = RatingLadder::load(art);
    const QList<Rung>& rungs = ladder.rungs();
    m_rungs = int(rungs.size());
    const QVariant base = ladder.startsAtZero() ? QVariant(rungs.first().k) : QVariant();

    struct Stored
    {
        qint64 row;
        QString member;
        QVariant rating;
        QVariant wanted;
    };
    QList<Stored> stored;
    QHash<QString, qsizetype> rowOf; // members compare without case, as the table does
    // A range is read through the members' index, not through every row of the art.
    const KeyRange range = keyRange(QStringLiteral("memberk"), after, upTo);
    auto rows = conn().openNative(
        QStringLiteral("SELECT rowid, memberk, ratingk FROM [student art] WHERE %1artk = ?")
                .arg(range.condition.isEmpty() ? QString() : QStringLiteral("+")) +
            range.condition,
        QVariantList{art} + range.values);
    for (; !rows->eof(); rows->moveNext()) {
        const QString member = rows->value(1).toString();
        if (!rows->value(1).isNull())
            rowOf.insert(member.toLower(), stored.size());
        stored << Stored{rows->value(0).toLongLong(), member, rows->value(2), base};
    }

    QList<Change> added;
    if (!ladder.isEmpty()) {
        auto points = ranged ? rangePoints(art, after, upTo)
                             : conn().openNative(artPointsQuery(), {art, windowStart(art)});
        for (; !points->eof(); points->moveNext()) {
            const int rung = ladder.rungFor(points->doubleValue(QStringLiteral("points")));
            if (rung < 0)
                continue;
            const QString member = points->text(QStringLiteral("member"));
            const auto row = rowOf.constFind(member.toLower());
            if (row != rowOf.cend())
                stored[*row].wanted = rungs.at(rung).k;
            else
                added << Change{0, member, rungs.at(rung).k};
        }
    }
    for (const Stored& row : std::as_const(stored)) {
        if (!sameRating(row.rating, row.wanted))
            m_changes << Change{row.row, row.member, row.wanted};
    }
    m_changes << added;
}

void ArtRatingChanges::write(qsizetype count)
{
    const qsizetype end = qMin(m_changes.size(), m_next + qMax<qsizetype>(0, count));
    for (; m_next < end; ++m_next) {
        const Change& change = m_changes.at(m_next);
        // The row read may have gone while the run went on, its number perhaps given to
        // another: the member's rating is then written by the member's own key.
        if (change.row != 0) {
            const qint64 written = conn().execNative(
                QStringLiteral("UPDATE [student art] SET ratingk = ? WHERE rowid = ? AND "
                               "ifnull(memberk, '') = ? AND artk = ?"),
                {change.rating, change.row,
                 change.member.isEmpty() ? QStringLiteral("") : change.member, m_art});
            if (written == 0 && !change.member.isEmpty()) {
                if (change.rating.isNull())
                    clearRating(m_art, change.member);
                else
                    setRating(m_art, change.member, change.rating.toString());
            }
        } else
            conn().execNative(QStringLiteral("INSERT INTO [student art] (memberk, artk, ratingk) "
                                             "VALUES (?, ?, ?)"),
                              {change.member, m_art, change.rating});
    }
}

DailyRatingRun::DailyRatingRun(qsizetype batch, RatingProgress* stepping)
    : m_batch(qMax<qsizetype>(1, batch)), m_stepping(stepping),
      m_arts(artsWhere<Art>(QStringLiteral("deleted IS NULL AND display")))
{}

DailyRatingRun::~DailyRatingRun() = default;

QString DailyRatingRun::message() const
{
    return m_art < m_arts.size() ? artMessage(m_arts.at(m_art).name) : QString();
}

void DailyRatingRun::next()
{
    if (m_dayKept)
        return;
    if (m_art >= m_arts.size()) {
        m_dayKept = true;
        const qint32 today = qint32(Db::toSerial(Clock::today()));
        DBCalls::settings().gLastRatings = today;
        try {
            DBCalls::setsysvar(QStringLiteral("Last Ratings"), QString::number(today));
        } catch (const talvora::Error& e) {
            qCWarning(lcErrors).noquote()
                << QStringLiteral("The day of the last ratings not kept: %1").arg(e.message());
        }
        return;
    }
    try {
        if (!m_changes) {
            // The art's members a range at a time, each range read in a slice of its own.
            if (!m_artStarted) {
                m_artStarted = true;
                advance(m_stepping, int(RatingLadder::load(m_arts.at(m_art).k).rungs().size()));
            }
            m_rangeEnd = rangeEnd(m_rangeStart, m_batch);
            m_changes =
                std::make_unique<ArtRatingChanges>(m_arts.at(m_art).k, m_rangeStart, m_rangeEnd);
        } else {
            Db::Transaction transaction(conn());
            m_changes->write(m_batch);
            transaction.commit();
        }
    } catch (const talvora::Error& e) {
        skipArt(e.message());
        return;
    }
    if (!m_changes->done())
        return;
    m_changes.reset();
    // The last range is open-ended: it takes the members after the last key read.
    if (m_rangeEnd.isNull())
        nextArt();
    else
        m_rangeStart = m_rangeEnd;
}

void DailyRatingRun::nextArt()
{
    m_changes.reset();
    m_rangeStart = QVariant();
    m_rangeEnd = QVariant();
    m_artStarted = false;
    ++m_art;
}

void DailyRatingRun::skipArt(const QString& why)
{
    const Art& art = m_arts.at(m_art);
    qCWarning(lcErrors).noquote()
        << QStringLiteral("Ratings of %1 (%2) not updated: %3").arg(art.name, art.k, why);
    nextArt();
}

} // namespace Attendance
