// Members' ratings in both forms, the member's and the art's, on a small school of arts whose
// rating window is 90 days; today is 2024-11-15.
#include "schedule/Ratings.h"

#include "core/DBCalls.h"
#include "core/Log.h"
#include "platform/base/Error.h"
#include "schedule/RatingProgress.h"
#include "tests/schedule/RatingSchool.h"

#include <QFile>

using Attendance::updateArtRatings;
using Attendance::updateMemberRatings;

namespace {

// Writes down what a run shows.
class ProgressJournal : public Attendance::RatingProgress
{
public:
    // The calls are kept in the order they come, so a test can compare a whole run with one list
    // and catch a missing close or a message out of turn.
    void open(const QString& title) override { calls << "open " + title; }
    void setRange(int maximum) override { calls << QStringLiteral("range %1").arg(maximum); }
    void message(const QString& text) override { calls << text; }
    void advance() override { calls << QStringLiteral("advance"); }
    void close() override { calls << QStringLiteral("close"); }
    QStringList calls;
};

} // namespace

// Each test starts with one displayed art, Karate, that has no rungs yet. A test adds its own
// ladder, and may do so again, since ladder() deletes the art's old rungs first.
class RatingsTest : public RatingSchool
{
protected:
    void SetUp() override
    {
        RatingSchool::SetUp();
        art(karate, QStringLiteral("Karate"));
    }
    // The log goes before the base class ends the test, because the daily run's test points it
    // into that test's home folder. This runs after each test, also those that installed no log.
    void TearDown() override
    {
        Log::uninstall();
        RatingSchool::TearDown();
    }

    // The member's rating after each form has run from a stale rating ("stale").
    QString byMember(const QString& m, const QString& a)
    {
        // The row is spoiled first so that an untouched rating cannot pass for a fresh one: no
        // rung has the key "stale", so rating() would hand that key back if the run had not
        // written the row.
        makeStale(m, a);
        updateMemberRatings(a, m, false);
        return rating(m, a);
    }
    QString byArt(const QString& m, const QString& a)
    {
        // Spoiled again, since the member's form may just have left the right rating behind and
        // the art's form could then pass without writing.
        makeStale(m, a);
        updateArtRatings(a, false);
        return rating(m, a);
    }
    // Only an existing row changes. Without one the update touches nothing, and rating() answers
    // "no row" unless the run makes the row.
    void makeStale(const QString& m, const QString& a)
    {
        db().execNative("UPDATE [student art] SET ratingk = 'stale' WHERE memberk = ? AND artk = ?",
                        {m, a});
    }

    // A log that cannot be opened reads as empty, so a count of its lines comes out as 0 and fails
    // the test.
    static QString logText()
    {
        QFile file(Log::filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    const QString karate = QStringLiteral("HQ.karate");
    const QString judo = QStringLiteral("HQ.judo");
    const QString kendo = QStringLiteral("HQ.kendo");
    const QString aikido = QStringLiteral("HQ.aikido");
};

TEST_F(RatingsTest, BothFormsGiveTheLastRungThePointsReach)
{
    struct Case
    {
        const char* what;
        QList<int> ladder;
        QStringList names;
        QList<double> points; // one lesson each
        const char* expected;
    };
    // Two rungs ask for the same 10 points, so names must tell them apart. The second one holds at
    // 10 and still at 9.5 + 10 = 19.5, which is not rounded up to 20.
    const QStringList twoTens = {"5", "first 10", "second 10", "20"};
    // The lessons' points are summed, here 5 + 7 = 12, and the rung is the highest one not above
    // the sum: 0 and 10 are reached, 25 is not. Exactly 25 does reach 25. On a ladder that begins
    // at 5, 1 + 2 = 3 reaches nothing, so the stale key must give way to Null, read as "none".
    const Case cases[] = {
        {"12 points on 0/10/25", {0, 10, 25}, {}, {5, 7}, "10"},
        {"25 points on 0/10/25", {0, 10, 25}, {}, {25}, "25"},
        {"no attendance on 0/10/25", {0, 10, 25}, {}, {}, "0"},
        {"3 points on 5/10", {5, 10}, {}, {1, 2}, "none"},
        {"no attendance on 5/10", {5, 10}, {}, {}, "none"},
        {"no rungs", {}, {}, {12}, "none"},
        {"10 points on two rungs of 10", {5, 10, 10, 20}, twoTens, {10}, "second 10"},
        {"19.5 points on two rungs of 10", {5, 10, 10, 20}, twoTens, {9.5, 10}, "second 10"},
        {"20 points on two rungs of 10", {5, 10, 10, 20}, twoTens, {20}, "20"},
    };
    // Each case gets an art and a member of its own, because lessons stay in the tables and would
    // add to the points of the next case.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString a = QStringLiteral("HQ.art%1").arg(++n);
        const QString m = QStringLiteral("HQ.m%1").arg(n);
        art(a, QStringLiteral("Art %1").arg(n));
        ladder(a, c.ladder, c.names);
        member(m);
        enrolled(m, a);
        for (double p : c.points)
            attended(m, a, p);
        EXPECT_EQ(byMember(m, a), c.expected);
        EXPECT_EQ(byArt(m, a), c.expected);
    }
}

TEST_F(RatingsTest, OnlyTheArtsLessonsWithinItsRatingDaysCount)
{
    art(judo, QStringLiteral("Judo"));
    ladder(karate, {5, 10});
    ladder(judo, {0, 5});
    member("HQ.ann");
    enrolled("HQ.ann", karate);
    attended("HQ.ann", karate, 6);
    attended("HQ.ann", judo, 20);
    attended("HQ.ann", karate, 4, 90); // the first day of the window
    attended("HQ.ann", karate, 30, 91);
    // The lesson on day 90 decides this: 6 + 4 = 10 reaches the second rung, while 6 alone would
    // give "5".
    EXPECT_EQ(byMember("HQ.ann", karate), "10");
    EXPECT_EQ(byArt("HQ.ann", karate), "10");

    Clock::setFixed(Clock::now().addDays(1));
    // Only the 6 points are left now. This pair also tells that Judo's 20 and the 30 from outside
    // the window stay out, since either would lift the sum past 10.
    EXPECT_EQ(byMember("HQ.ann", karate), "5") << "the 4 points drop out the day after";
    EXPECT_EQ(byArt("HQ.ann", karate), "5");
}

TEST_F(RatingsTest, AMemberReachingARungGetsARowAndAZeroLadderGivesEveryRowItsFirstRung)
{
    ladder(karate, {5, 10});
    member("HQ.ann");
    member("HQ.ben");
    attended("HQ.ann", karate, 6);
    // Ann's 6 points reach 5, so the member's form inserts the row she lacks. Ben has 0 points on
    // a ladder that begins at 5.
    updateMemberRatings(karate, "HQ.ann", false);
    updateMemberRatings(karate, "HQ.ben", false);
    EXPECT_EQ(studentArt(), QStringList({"HQ.ann|HQ.karate|HQ.karate.5"}))
        << "no row for a member who reaches nothing";

    // With the rows gone, the art's form has to find Ann by her attendance alone.
    db().execNative("DELETE FROM [student art]");
    updateArtRatings(karate, false);
    EXPECT_EQ(studentArt(), QStringList({"HQ.ann|HQ.karate|HQ.karate.5"}));

    // Starting at zero: Ben, without points, holds the first rung once he has a row; Chloe,
    // with a point and no row, gets one from either form.
    ladder(karate, {0, 5});
    member("HQ.chloe");
    member("HQ.dev");
    attended("HQ.chloe", karate, 1);
    enrolled("HQ.dev", karate, QStringLiteral("stale"));
    // The new ladder has its rung of 5 under the same key as the old one, so Ann's row is still
    // right with her 6 points.
    updateArtRatings(karate, false);
    EXPECT_EQ(studentArt(),
              QStringList({"HQ.ann|HQ.karate|HQ.karate.5", "HQ.chloe|HQ.karate|HQ.karate.0",
                           "HQ.dev|HQ.karate|HQ.karate.0"}))
        << "Ben has no row and no points: the art's run does not make him one";
    // Here the two forms differ: asked for Ben himself, the member's form rates his 0 points at
    // the rung of 0 and inserts the row.
    updateMemberRatings(karate, "HQ.ben", false);
    EXPECT_EQ(rating("HQ.ben", karate), "0");
}

TEST_F(RatingsTest, ARowTakenAwayWhileTheRunGoesOnIsRatedByTheMembersKey)
{
    ladder(karate, {5, 10});
    member("HQ.ann");
    member("HQ.ben");
    attended("HQ.ann", karate, 6);
    enrolled("HQ.ann", karate, QStringLiteral("stale"));
    enrolled("HQ.ben", karate, QStringLiteral("stale"));
    Attendance::ArtRatingChanges changes(karate);
    // Meanwhile Ann's row is taken away and put back, so that it has another row number, and
    // Ben's is taken away for good.
    db().execNative("DELETE FROM [student art]");
    // Zed goes in before Ann, so if row numbers start over after the delete, he takes the one
    // Ann's row had. A write by the old number alone would then land on him.
    db().execNative("INSERT INTO [student art] (memberk, artk, ratingk) VALUES "
                    "('HQ.zed', 'HQ.karate', NULL), ('HQ.ann', 'HQ.karate', 'stale')");
    changes.writeAll();
    EXPECT_EQ(studentArt(), QStringList({"HQ.ann|HQ.karate|HQ.karate.5", "HQ.zed|HQ.karate|"}))
        << "Ann rated by her key, nobody else's row written, no row made to clear Ben's";
}

TEST_F(RatingsTest, TheDailyRunRatesEachDisplayedArtAndKeepsTheDay)
{
    art(judo, QStringLiteral("Judo"));
    art(kendo, QStringLiteral("Kendo"), false);
    art(aikido, QStringLiteral("Aikido"), true, true);
    member("HQ.ann");
    // 12 points reach 10 in all four arts, so an art still at "stale" afterwards was left out or
    // failed, and was not short of points.
    for (const QString& a : {karate, judo, kendo, aikido}) {
        ladder(a, {5, 10});
        enrolled("HQ.ann", a, QStringLiteral("stale"));
        attended("HQ.ann", a, 12);
    }
    member("HQ.ben");
    // Ben has a rung in Judo and no points, so the run would clear it. As Ann's write fails in the
    // same art, his row tells whether an art is written as a whole or not at all.
    enrolled("HQ.ben", judo, QStringLiteral("HQ.judo.5"));
    failWritesOf(QStringLiteral("HQ.judo.10"));
    DBCalls::settings().gLastRatings = 0;
    Log::install();
    Log::reopen(); // into this test's home folder

    ProgressJournal progress;
    // Over "all" arts, one that fails is rolled back, noted once in the log and passed over. The
    // run goes on to Karate and the day still counts as done.
    updateArtRatings(QStringLiteral("all"), false, &progress);

    EXPECT_EQ(rating("HQ.ann", karate), "10");
    EXPECT_EQ(rating("HQ.ann", judo), "stale") << "the failing art is as it was";
    EXPECT_EQ(rating("HQ.ben", judo), "5") << "its clearing was rolled back";
    EXPECT_EQ(rating("HQ.ann", kendo), "stale") << "not displayed";
    EXPECT_EQ(rating("HQ.ann", aikido), "stale") << "deleted";
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(logText()
                  .split(QLatin1Char('\n'))
                  .filter(QStringLiteral("Ratings of Judo (HQ.judo) not updated"))
                  .size(),
              1)
        << logText().toStdString();
    EXPECT_EQ(
        progress.calls,
        QStringList({"open Updating Ratings", "range 2", "Updating Ratings for Judo...", "advance",
                     "advance", "Updating Ratings for Karate...", "advance", "advance", "close"}));
    // 45611 is 2024-11-15 as a day number, counted from 1899-12-30. The system variable and the
    // settings must agree on it.
    EXPECT_EQ(DBCalls::getsysvar(QStringLiteral("Last Ratings"), {}), "45611");
    EXPECT_EQ(DBCalls::settings().gLastRatings, 45611);

    // Asked for the one art, the failure reaches the caller, and still nothing of it is kept.
    EXPECT_THROW(updateArtRatings(judo, false), talvora::Error);
    EXPECT_EQ(rating("HQ.ben", judo), "5");
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(RatingsTest, TheMembersRunOverAllArtsTellsEachRungAndStopsAtAFailure)
{
    art(kendo, QStringLiteral("Kendo"), false);
    art(aikido, QStringLiteral("Aikido"), true, true);
    member("HQ.ann");
    for (const QString& a : {karate, kendo, aikido}) {
        ladder(a, {5, 10});
        attended("HQ.ann", a, 6);
    }
    // This replaces Kendo's first ladder. Its lowest rung is now 8, so 6 points reach nothing
    // there and the stale rating is cleared, while in Karate they reach 5.
    ladder(kendo, {8, 10});
    enrolled("HQ.ann", kendo, QStringLiteral("stale"));
    QStringList shown;
    const Attendance::RatingShown tell = [&](const QString& m, const QString& art,
                                             const QString& rung, qint32 font) {
        shown << QStringLiteral("%1|%2|%3|%4").arg(m, art, rung).arg(font);
    };

    ProgressJournal progress;
    updateMemberRatings(QStringLiteral("all"), "HQ.ann", true, &progress, tell);
    EXPECT_EQ(studentArt(), QStringList({"HQ.ann|HQ.karate|HQ.karate.5", "HQ.ann|HQ.kendo|"}))
        << "every art not deleted, displayed or not";
    // A cleared rating is told too, with an empty name and font 0. Karate's 100 is the font
    // ladder() gives to the first rung.
    EXPECT_EQ(shown, QStringList({"HQ.ann|HQ.karate|5|100", "HQ.ann|HQ.kendo||0"}));
    EXPECT_EQ(progress.calls,
              QStringList({"open Updating Ratings", "range 4", "Updating Ratings for Karate...",
                           "range 4", "Updating Ratings for Kendo...", "close"}));

    shown.clear();
    updateMemberRatings(karate, "HQ.ann", false, nullptr, tell);
    EXPECT_TRUE(shown.isEmpty()) << "without notify nobody is told";

    // Kendo fails after Karate was done: Karate keeps its new rung, Kendo its old one.
    attended("HQ.ann", karate, 6);
    attended("HQ.ann", kendo, 6);
    // Both arts now stand at 6 + 6 = 12 points and call for 10, but only Kendo's write is stopped.
    failWritesOf(QStringLiteral("HQ.kendo.10"));
    progress.calls.clear();
    // Unlike the daily run over all arts, this one hands the failure to its caller, and the
    // progress is closed before the error gets there.
    EXPECT_THROW(updateMemberRatings(QStringLiteral("all"), "HQ.ann", true, &progress, tell),
                 talvora::Error);
    EXPECT_EQ(studentArt(), QStringList({"HQ.ann|HQ.karate|HQ.karate.10", "HQ.ann|HQ.kendo|"}));
    EXPECT_EQ(progress.calls.last(), "close");
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(RatingsTest, TheDailyRunInSlicesWritesWhatTheOneArtRunWritesAndNeverAThirdRating)
{
    art(judo, QStringLiteral("Judo"));
    art(kendo, QStringLiteral("Kendo"), false);
    ladder(karate, {0, 5, 10});
    ladder(judo, {5, 10});
    ladder(kendo, {5});
    struct Member
    {
        const char* k;
        QVariant karateRow; // invalid: no row
        double karatePoints;
        QVariant judoRow;
        double judoPoints;
    };
    // A null of type QString is still a valid QVariant, so it makes a row whose rating is Null.
    // The empty {} is invalid and makes no row.
    const QVariant none = QVariant(QMetaType::fromType<QString>());
    // Between them the members need each kind of change. In Karate, Ann's 12 turns "stale" into
    // 10, Chloe's 6 needs a new row, Dev's 7 keeps his 5 and Eve's 0 drops her from 10 to 0. In
    // Judo, Eve's rung is cleared and Chloe's 4 makes no row.
    const Member members[] = {
        {"HQ.ann", QStringLiteral("stale"), 12, QStringLiteral("HQ.judo.5"), 6},
        {"HQ.ben", none, 0, none, 11},
        {"HQ.chloe", {}, 6, {}, 4},
        {"HQ.dev", QStringLiteral("HQ.karate.5"), 7, {}, 30},
        {"HQ.eve", QStringLiteral("HQ.karate.10"), 0, QStringLiteral("HQ.judo.10"), 0},
        {"HQ.fay", none, 3, QStringLiteral("stale"), 5},
    };
    for (const Member& m : members) {
        member(m.k);
        if (m.karateRow.isValid())
            enrolled(m.k, karate, m.karateRow);
        if (m.judoRow.isValid())
            enrolled(m.k, judo, m.judoRow);
        if (m.karatePoints > 0)
            attended(m.k, karate, m.karatePoints);
        if (m.judoPoints > 0)
            attended(m.k, judo, m.judoPoints);
    }
    enrolled("HQ.ann", kendo, QStringLiteral("stale"));
    attended("HQ.ann", kendo, 9);
    // Lessons of keys no member has, before the first member's and after the last's, in both
    // letter cases: the ranges of members leave none of them out.
    attended("HQ.aa-gone", karate, 11);
    attended("hq.zz-gone", karate, 6);
    attended("HQ.DEV", judo, 1);

    const QStringList before = studentArt();
    // The one-art runs supply the result the sliced run is measured by. The rows are then put
    // back, so that both ways start from the same state.
    updateArtRatings(karate, false);
    updateArtRatings(judo, false);
    const QStringList expected = studentArt();
    // If the one-art runs changed nothing, the comparison with the sliced run would prove nothing.
    ASSERT_NE(expected, before);
    db().execNative("DELETE FROM [student art]");
    // studentArt() shows Null as an empty cell, so an empty cell goes back in as Null and not as
    // an empty key.
    for (const QString& row : before) {
        const QStringList cells = row.split(QLatin1Char('|'));
        enrolled(cells.at(0), cells.at(1),
                 cells.at(2).isEmpty() ? QVariant() : QVariant(cells.at(2)));
    }
    ASSERT_EQ(studentArt(), before);

    DBCalls::settings().gLastRatings = 0;
    Attendance::DailyRatingRun run(2);
    EXPECT_EQ(run.arts(), 2);
    int slices = 0;
    while (!run.done()) {
        run.next();
        ++slices;
        // No transaction stays open from one slice to the next, so other work on the database can
        // come between them.
        EXPECT_FALSE(db().inTransaction());
        // Between slices each row holds its old rating or its new one, never another.
        const QStringList now = studentArt();
        // Rows are judged one by one: some may be new while others are still old, but a rating
        // cleared for the time being would be found here.
        for (const QString& row : now) {
            EXPECT_TRUE(before.contains(row) || expected.contains(row))
                << row.toStdString() << " after slice " << slices;
        }
        if (!run.done()) {
            EXPECT_EQ(DBCalls::settings().gLastRatings, 0) << "the day is kept at the end";
        }
    }
    EXPECT_EQ(studentArt(), expected);
    // Two arts give 2 * 2 + 1 = 5, so at least six slices are asked for.
    EXPECT_GT(slices, run.arts() * 2 + 1) << "the writes went in batches";
    EXPECT_TRUE(expected.contains(QStringLiteral("hq.zz-gone|HQ.karate|HQ.karate.5")))
        << expected.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(DBCalls::settings().gLastRatings, 45611);
    EXPECT_EQ(DBCalls::getsysvar(QStringLiteral("Last Ratings"), {}), "45611");
    EXPECT_EQ(rating("HQ.ann", kendo), "stale") << "not displayed";
}
