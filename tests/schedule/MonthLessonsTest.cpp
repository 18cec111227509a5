// The month window's rules on lessons, without a window: a member ticked and unticked, what a
// typed code names, a group of members dropped on a lesson, a lesson cancelled with the
// attendances and charges it had, and the month's cancellations and tag days.
#include "schedule/MonthLessons.h"

#include "core/Sha256.h"
#include "platform/base/Error.h"
#include "schedule/AttendPrint.h"
#include "schedule/MonthCheckIn.h"
#include "schedule/RecordAttendance.h"
#include "schedule/RemoveAttendance.h"
#include "tests/schedule/AttendanceSchool.h"

// Calls the Attendance functions straight on a seeded school database and checks the rows they
// leave in Attendance, [order items], [student art], the ledger and attendprint. The larger writes
// go through failEachStatement, which breaks statement 1, then 2 and so on until a run gets
// through, so the work is stored once and the checks after it look at that one success. SetUp
// prices a lesson and gives three members a package before each test. Tests that look at rungs
// call ladderOfFourLessons before their first tick, so that the points and ratings are there to
// judge by.
class MonthLessonsTest : public AttendanceSchool
{
protected:
    // The base SetUp comes first because school() and its member keys are read right after it. Dev
    // is left out of the package, and the drop test below counts no order item for him.
    void SetUp() override
    {
        AttendanceSchool::SetUp();
        const School& s = school();
        fee("HQ.lesson", "Lesson", 5);
        package("HQ.pkg", {{"HQ.lesson", 12.0}}, {s.anna, s.ben, s.chloe});
    }
    QStringList attendedOn(const QDate& day)
    {
        return rows("SELECT member FROM Attendance WHERE [when] = ? ORDER BY member", {day});
    }
    // Runs the work with each statement in turn failing until it succeeds; every failure must
    // leave what the snapshot reads (by default every table an attendance writes) as it was,
    // and no transaction open.
    template <typename Work> int failEachStatement(Work work)
    {
        return failEachStatement(work, [this] { return everything(); });
    }
    // Returns the number of rounds that failed, which callers hold against a minimum to prove that
    // the failures reached well into the work. The work runs once more than that, so it must bear
    // repeating from the same starting rows.
    template <typename Work, typename Snapshot> int failEachStatement(Work work, Snapshot snapshot)
    {
        const QStringList before = snapshot();
        int failures = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(n);
            db().failStatement(n);
            bool failed = false;
            try {
                // A throw leaves the lambda at the failing call, so expectations written after
                // that call are reached only in the round that gets through.
                work();
            } catch (const talvora::Error&) {
                failed = true;
            }
            // Disarmed before the snapshot, whose own queries could otherwise be the ones to fail.
            // In the last round the failure is still armed, since the work had fewer than n
            // statements.
            db().clearFailure();
            if (!failed)
                break;
            ++failures;
            EXPECT_EQ(snapshot(), before);
            EXPECT_FALSE(db().inTransaction());
            // Ends the loop at n = 201 when the work fails on its own account in every round.
            if (n > 200)
                break;
        }
        return failures;
    }
};

// Karate's ladder, in which Anna's next lesson takes her from Green to Blue.
void ladderOfFourLessons(Db::Connection& db)
{
    db.execNative("INSERT INTO art (db, k, name, display, ratingdays) VALUES "
                  "('HQ', 'HQ.karate', 'Karate', 1, 3650)");
    db.execNative("INSERT INTO Classes (db, k, art) VALUES ('HQ', 'HQ.class1', 'HQ.karate')");
    // One point a lesson: Anna's next one makes 4, the points of Blue, and taking it away again
    // leaves 3, the points of Green.
    db.execNative("UPDATE ClassTimes SET points = 1");
    db.execNative("INSERT INTO ratings (db, k, artk, name, points, font) VALUES "
                  "('HQ', 'HQ.green', 'HQ.karate', 'Green', 3, 0), "
                  "('HQ', 'HQ.bluer', 'HQ.karate', 'Blue', 4, 0)");
}

TEST_F(MonthLessonsTest, ATickRecordsTheMemberWithItsChargeAndRungOrNothing)
{
    const School& s = school();
    ladderOfFourLessons(db());
    const QDate day(2024, 11, 18);
    Attendance::tickLesson(s.ben, s.monday, day, "HQ.karate");
    // Anna has no rung stored yet; the tick has to add the row, and a failed round must not leave
    // it behind.
    ASSERT_EQ(rows("SELECT ratingk FROM [student art] WHERE memberk = ?", {s.anna}), QStringList());
    EXPECT_GT(failEachStatement([&] {
                  const Attendance::TickedLesson ticked =
                      Attendance::tickLesson(s.anna, s.monday, day, "HQ.karate");
                  EXPECT_TRUE(ticked.added);
                  ASSERT_EQ(ticked.rungs.size(), 1);
                  EXPECT_EQ(ticked.rungs.front().rung, "Blue");
              }),
              3);
    EXPECT_EQ(attendedOn(day), QStringList({s.anna, s.ben}));
    EXPECT_EQ(rows("SELECT ratingk FROM [student art] WHERE memberk = ?", {s.anna}),
              QStringList({"HQ.bluer"}));
    EXPECT_EQ(count("[order items] WHERE cancelled IS NULL AND classk = ? AND [supply date] = ?",
                    {s.monday, day}),
              2);
    // total() gives 0.0 even for an empty ledger, and two decimals hide rounding noise; the
    // postings of the charges must cancel each other out.
    EXPECT_EQ(db().scalarNative("SELECT printf('%.2f', total(amt)) FROM ledger").toString(),
              "0.00");
    // A second tick of the same lesson records and bills nothing more.
    EXPECT_FALSE(Attendance::tickLesson(s.anna, s.monday, day, "HQ.karate").added);
    EXPECT_EQ(attendedOn(day), QStringList({s.anna, s.ben}));
    EXPECT_EQ(count("[order items] WHERE classk = ?", {s.monday}), 2);
    EXPECT_THROW(Attendance::tickLesson(s.anna, s.monday, QDate(), "HQ.karate"), talvora::Error);
}

TEST_F(MonthLessonsTest, AnUntickTakesTheAttendanceItsUnpaidChargeAndRungBackOrNothing)
{
    const School& s = school();
    ladderOfFourLessons(db());
    const QDate day(2024, 11, 18);
    ASSERT_TRUE(Attendance::tickLesson(s.ben, s.monday, day, "HQ.karate").added);
    ASSERT_TRUE(Attendance::tickLesson(s.anna, s.monday, day, "HQ.karate").added);
    EXPECT_GT(failEachStatement([&] {
                  const Attendance::TickedLesson unticked =
                      Attendance::untickLesson(s.anna, s.monday, day, "HQ.karate");
                  EXPECT_EQ(unticked.paidKept, QStringList());
                  ASSERT_EQ(unticked.rungs.size(), 1);
                  EXPECT_EQ(unticked.rungs.front().rung, "Green");
              }),
              2);
    EXPECT_EQ(attendedOn(day), QStringList({s.ben}));
    // Green is worked out from the points left, not put back from before: in the test above Anna
    // had no stored rung at all until her tick.
    EXPECT_EQ(rows("SELECT ratingk FROM [student art] WHERE memberk = ?", {s.anna}),
              QStringList({"HQ.green"}));
    EXPECT_EQ(count("[order items] WHERE cancelled IS NULL"), 1);
    EXPECT_EQ(db().scalarNative("SELECT printf('%.2f', total(amt)) FROM ledger").toString(),
              "0.00");
}

TEST_F(MonthLessonsTest, ATypedTextNamesOneMemberSeveralOrNone)
{
    const School& s = school();
    const auto code = [this](const QString& member, const QString& data, bool stamped) {
        db().execNative("INSERT INTO [other id] (db, member, data, deleted) VALUES ('HQ', ?, ?, ?)",
                        {member, data, stamped ? QVariant(45000) : QVariant()});
    };
    code(s.ben, QStringLiteral("card-77"), false);
    // Stored as an upper-case digest while the plain text is typed, so the lookup has to try the
    // digest of the text as well and ignore its case.
    code(s.chloe, Sha256::digest(QStringLiteral("legacy-9")).toUpper(), false);
    code(s.anna, QStringLiteral("shared"), false);
    code(s.chloe, QStringLiteral("shared"), false);
    code(s.anna, QStringLiteral("revoked"), true);
    using Match = Attendance::TypedMember::Match;
    // The key is filled only for a single match. Dev shows that an inactive member is still a
    // match, with the name filled in so that the caller can tell.
    const struct
    {
        QString typed;
        Match match;
        QString key;
        const char* inactiveName;
    } cases[] = {
        {s.anna.toLower(), Match::One, s.anna, ""},
        {QStringLiteral("bo"), Match::One, s.ben, ""}, // a membership number in another case
        {QStringLiteral("card-77"), Match::One, s.ben, ""},
        {QStringLiteral("legacy-9"), Match::One, s.chloe, ""},
        {s.dev, Match::One, s.dev, "Dev Singh"},
        {QStringLiteral("shared"), Match::Several, {}, ""},
        {QStringLiteral("revoked"), Match::None, {}, ""},
        {QStringLiteral("nobody"), Match::None, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const Attendance::TypedMember found = Attendance::findTypedMember(c.typed);
        EXPECT_EQ(found.match, c.match);
        EXPECT_EQ(found.key, c.key);
        EXPECT_EQ(found.inactiveName, QLatin1String(c.inactiveName));
    }
}

TEST_F(MonthLessonsTest, MembersDroppedOnALessonAreRecordedTogetherOrNotAtAll)
{
    const School& s = school();
    const QDate day(2024, 11, 18);
    EXPECT_GT(
        failEachStatement([&] {
            Attendance::recordMembers({s.anna, s.ben, s.chloe}, s.monday, day, {}).readAccounts();
        }),
        10);
    EXPECT_EQ(attendedOn(day), QStringList({s.anna, s.ben, s.chloe}));
    EXPECT_EQ(count("[order items] WHERE cancelled IS NULL"), 3);
    EXPECT_EQ(db().scalarNative("SELECT printf('%.2f', total(amt)) FROM ledger").toString(),
              "0.00");

    // Dropped again with one more: only the new member is recorded and billed.
    Attendance::recordMembers({s.anna, s.dev}, s.monday, day, {}).readAccounts();
    EXPECT_EQ(attendedOn(day), QStringList({s.anna, s.ben, s.chloe, s.dev}));
    // Still three, cancelled ones included: Anna is not billed twice, and Dev's attendance brings
    // no order item.
    EXPECT_EQ(count("[order items]"), 3);
}

TEST_F(MonthLessonsTest, ACancelledLessonTakesItsAttendancesAndTheirChargesBack)
{
    const School& s = school();
    const QDate day(2024, 11, 18);
    for (const QString& m : {s.anna, s.ben})
        ASSERT_TRUE(Attendance::recordAttendance(m, s.monday, 18, 11, 2024, true));
    ASSERT_TRUE(Attendance::recordAttendance(s.anna, s.wednesday, 20, 11, 2024, true));

    EXPECT_GT(failEachStatement([&] { Attendance::cancelLesson(s.monday, day, "Storm"); }), 5);
    EXPECT_EQ(count("[Cancelled Classes] WHERE classtime = ? AND reason = 'Storm'", {s.monday}), 1);
    EXPECT_EQ(attendedOn(day), QStringList());
    // 45614 is 18 November 2024 counted in days from 30 December 1899, the form in which the dates
    // are stored.
    EXPECT_EQ(count("[days out of contract] WHERE [training date] = 45614"), 0);
    EXPECT_EQ(rows("SELECT oi.classk FROM [order items] oi WHERE cancelled IS NULL"),
              QStringList({s.wednesday}))
        << "Wednesday's lesson keeps its charge";
    EXPECT_EQ(db().scalarNative("SELECT printf('%.2f', total(amt)) FROM ledger").toString(),
              "0.00");

    const Attendance::MonthExceptions month = Attendance::monthExceptions(day);
    ASSERT_EQ(month.cancelled.size(), 1);
    // The key is the day of the month, two spaces and the class time key in lower case. With any
    // other key value() would return an empty exception and the title check would fail.
    const Attendance::LessonException& cancelled =
        month.cancelled.value(QStringLiteral("18  ") + s.monday.toLower());
    EXPECT_EQ(cancelled.title, "Cancelled Class");
    EXPECT_EQ(cancelled.reason, "Storm");
    EXPECT_EQ(Attendance::lessonCancellation(s.monday, day).k, cancelled.k);
    EXPECT_EQ(Attendance::lessonCancellation(s.monday, day).reason, "Storm");
    EXPECT_EQ(Attendance::lessonCancellation(s.wednesday, day).k, QString());
    EXPECT_TRUE(Attendance::uncancelLesson(cancelled.k));
    // The record went with the first call, so a second one reports that there was nothing to
    // remove.
    EXPECT_FALSE(Attendance::uncancelLesson(cancelled.k));
    EXPECT_TRUE(Attendance::monthExceptions(day).cancelled.isEmpty());
    EXPECT_EQ(Attendance::lessonCancellation(s.monday, day).k, QString());
}

TEST_F(MonthLessonsTest, TagDaysOfTheMonthStopEveryLessonOfTheirDay)
{
    db().execNative("INSERT INTO tagtypes (db, k, name) VALUES ('HQ', 'HQ.hol', 'Holiday')");
    db().execNative("INSERT INTO tagdays (db, k, name, [type], [when]) VALUES "
                    "('HQ', 'HQ.t1', 'Thanksgiving', 'HQ.hol', ?), "
                    "('HQ', 'HQ.t2', 'Next month', 'HQ.hol', ?)",
                    {QDate(2024, 11, 28), QDate(2024, 12, 2)});
    const Attendance::MonthExceptions month = Attendance::monthExceptions({2024, 11, 5});
    EXPECT_TRUE(month.cancelled.isEmpty());
    // A tag day is keyed by the day alone, with no class time, because it holds for all lessons of
    // that day.
    ASSERT_EQ(month.tagged.keys(), QStringList({"28"}));
    EXPECT_EQ(month.tagged.value("28").title, "Holiday");
    EXPECT_EQ(month.tagged.value("28").reason, "Thanksgiving");
}

TEST_F(MonthLessonsTest, TheSheetIsWrittenWholeOrLeftAsItWas)
{
    const School& s = school();
    const QDate month(2024, 11, 1);
    // A mark on the 4th is there beforehand, so that the rewrite has an old row to replace and a
    // failed one has something to lose.
    Attendance::writeSheet(month, {{s.anna, "HQ.white", s.monday, 4, false, true}});
    ASSERT_EQ(count("attendprint"), 1);
    // An unattended mark is kept only when its last flag is set: Anna's 18th is written with an
    // empty attend, Ben's is dropped.
    const std::vector<Attendance::SheetMark> marks{
        {s.anna, "HQ.white", s.monday, 11, true, true},
        {s.anna, "HQ.white", s.monday, 18, false, true},
        {s.ben, "", s.monday, 11, true, false},
        {s.ben, "", s.monday, 18, false, false}, // not attended, not the first row: left out
    };
    const auto sheet = [this] {
        return rows("SELECT k, [level], class, [date], attend FROM attendprint "
                    "ORDER BY k, [date]");
    };
    EXPECT_GE(failEachStatement([&] { Attendance::writeSheet(month, marks); }, sheet), 4);
    // Adding 2415018.5 turns a stored day number into the Julian day strftime reads: 45614 becomes
    // 2460632.5, which is 18 November 2024. The row of the 4th is gone.
    EXPECT_EQ(
        rows("SELECT k, [level], CAST(strftime('%d', [date] + 2415018.5) AS INTEGER), "
             "coalesce(attend, '') FROM attendprint "
             "ORDER BY k, [date]"),
        QStringList({s.anna + "|HQ.white|11|X", s.anna + "|HQ.white|18|", s.ben + "|-|11|X"}));
}
