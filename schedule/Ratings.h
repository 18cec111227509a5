// Members' ratings: each art's ladder climbed by the points of the member's attendances at the
// art's classes within the art's rating days, stored per member and art in [student art].
// Ratings are worked out afresh on every call, so they fall again as attendances grow old.
//
// In a ladder whose first rung needs no points, every member with a [student art] row in the
// art holds at least that rung, whichever of the two runs wrote it last.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace Attendance {

class RatingProgress;

// Tells the open member lists a member's rung in an art: its name and colour, or "" and 0 for
// none.
using RatingShown = std::function<void(const QString& member, const QString& art,
                                       const QString& rung, qint32 font)>;

// The member's rating in the art, or in every art not deleted when art is "all" (the progress
// window, when one is given, names each art in turn). Each art is one transaction: on a database
// error that art is rolled back and the error passes on. With notify, `shown` hears the rung
// reached in each art.
void updateMemberRatings(const QString& art, const QString& member, bool notify,
                         RatingProgress* progress = nullptr, const RatingShown& shown = {});

// A member's rung in an art as a rating left it: its name and colour, "" and 0 for none.
struct RatingReached
{
    QString art;
    QString rung;
    qint32 font = 0;
};
using RatingsReached = QList<RatingReached>;

// The member's rating in the art (in every art not deleted for "all") written inside the
// caller's transaction, so that it is stored with the attendance that moved it or not at all.
// What it returns is told (tellRatings) once that transaction has committed.
RatingsReached writeMemberRatings(const QString& art, const QString& member);
void tellRatings(const QString& member, const RatingsReached& reached, const RatingShown& shown);

// Every member's rating in the art, in one transaction, from one query of all members' points;
// with stepProgress the progress bar advances by one per rung. Errors pass on, the art rolled
// back. With art "all", the daily run to its end under a progress window.
void updateArtRatings(const QString& art, bool stepProgress, RatingProgress* progress = nullptr);

// The ratings an art's run writes: every member's rung worked out from one read of the points,
// and only the [student art] rows whose rating changes (a member reaching a rung without a row
// gets one).
class ArtRatingChanges
{
public:
    // Reads the art's ladder, its members' points and their stored ratings.
    explicit ArtRatingChanges(const QString& art);
    // The same for the members whose keys lie after `after` up to `upTo` (an end left open when
    // Null): ranges that meet end to end give between them the changes of the whole art.
    ArtRatingChanges(const QString& art, const QVariant& after, const QVariant& upTo);

    int rungs() const { return m_rungs; }
    bool done() const { return m_next >= m_changes.size(); }
    // Writes up to `count` of the changes not yet written; the caller holds the transaction.
    void write(qsizetype count);
    void writeAll() { write(m_changes.size()); }

private:
    ArtRatingChanges(const QString& art, const QVariant& after, const QVariant& upTo, bool ranged);

    struct Change
    {
        qint64 row = 0; // none: a new row
        QString member;
        QVariant rating;
    };
    QString m_art;
    QList<Change> m_changes;
    qsizetype m_next = 0;
    int m_rungs = 0;
};

// The daily run over every displayed art, in slices short enough for the windows to go on
// between them: an art's members are taken `batch` at a time in key order, each range's ratings
// read in one slice and written `batch` members at a time, each batch a transaction of its own. An
// art that fails is logged and left where it stopped, the others are done, and the last slice keeps
// the day as "Last Ratings". Stepping, when given, advances by one per rung of each art read.
class DailyRatingRun
{
public:
    static constexpr qsizetype Batch = 400;

    explicit DailyRatingRun(qsizetype batch = Batch, RatingProgress* stepping = nullptr);
    ~DailyRatingRun();
    DailyRatingRun(const DailyRatingRun&) = delete;
    DailyRatingRun& operator=(const DailyRatingRun&) = delete;

    bool done() const { return m_dayKept; }
    void next();

    int arts() const { return int(m_arts.size()); }
    // The art the next slice works on (arts() once they are all done), and whether that slice
    // starts it.
    int art() const { return m_art; }
    bool startsArt() const { return !m_changes && !m_artStarted; }
    // "Updating Ratings for <art>..." for the art in hand.
    QString message() const;

private:
    struct Art
    {
        QString k;
        QString name;
    };
    void nextArt();
    void skipArt(const QString& why);

    qsizetype m_batch;
    RatingProgress* m_stepping;
    QList<Art> m_arts;
    int m_art = 0;
    std::unique_ptr<ArtRatingChanges> m_changes;
    bool m_artStarted = false;
    QVariant m_rangeStart; // the last key of the ranges done in the art; Null before the first
    QVariant m_rangeEnd;   // of the range in hand; Null: open
    bool m_dayKept = false;
};

} // namespace Attendance
