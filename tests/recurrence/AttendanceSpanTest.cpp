// How far the attendance of a class time and the graded members of an event reach.
#include "recurrence/AttendanceSpan.h"

#include "tests/support/ContractSchoolTest.h"

// Checks the count and the first and last day that attendanceSpan reports, for a class time from
// its attendance and for an event from its gradings. The span helper calls it with known starting
// values, a count of -1 and a chosen date, so a test can tell a value that was written from one
// left alone.
class AttendanceSpanTest : public ContractSchoolTest
{
protected:
    struct Span
    {
        int count = -1;
        QDate first, last;
    };
    static Span span(bool isEvent, const QString& key, const QDate& before = {})
    {
        Span s{-1, before, before};
        Scheduling::attendanceSpan(isEvent, key, s.count, s.first, s.last);
        return s;
    }
};

TEST_F(AttendanceSpanTest, CountsAClassTimesAttendanceWithItsFirstAndLastDay)
{
    const QString monday = classTime(1, 18 * 60);
    const QString other = classTime(1, 19 * 60);
    const QString anna = member("Anna", "Lee");
    const QString ben = member("Ben", "Okafor");
    // The days go in out of order, so the first and last must come from comparing dates. Anna's
    // two visits both count, giving 3 and not 2 members, and the 26 August row of the other class
    // time must not pull the first day back.
    attend(anna, monday, {2024, 9, 9});
    attend(ben, monday, {2024, 9, 2});
    attend(anna, monday, {2024, 10, 7});
    attend(anna, other, {2024, 8, 26});

    const Span s = span(false, monday);
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.first, QDate(2024, 9, 2));
    EXPECT_EQ(s.last, QDate(2024, 10, 7));
}

TEST_F(AttendanceSpanTest, AClassTimeWithoutAttendanceGivesNoneAndToday)
{
    const Span s = span(false, classTime(2, 18 * 60), {2020, 1, 1});
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.first, QDate(2024, 11, 15));
    EXPECT_EQ(s.last, QDate(2024, 11, 15));
}

TEST_F(AttendanceSpanTest, AKeyHoldingAQuoteIsFoundAsItIs)
{
    const QString anna = member("Anna", "Lee");
    const QString key = QStringLiteral("HQ.o'clock");
    attend(anna, key, {2024, 9, 9});
    // A key cut off at its quote would become this one and report 2 September instead of 9
    // September.
    attend(anna, QStringLiteral("HQ.o"), {2024, 9, 2});

    const Span s = span(false, key);
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.first, QDate(2024, 9, 9));
    EXPECT_EQ(s.last, QDate(2024, 9, 9));
}

TEST_F(AttendanceSpanTest, AnEventCountsItsLiveGradingsAndLeavesTheDatesWhenItHasNone)
{
    const QString anna = member("Anna", "Lee");
    const QString ben = member("Ben", "Okafor");
    const QString insert =
        QStringLiteral("INSERT INTO [gradings] (db, [membership number], grading, [when], deleted) "
                       "VALUES ('HQ', ?, ?, 45500, ?)");
    db().execNative(insert, {anna, "HQ.event1", QVariant()});
    db().execNative(insert, {ben, "HQ.event1", QVariant()});
    db().execNative(insert, {ben, "HQ.event2", 45501});

    // Both gradings are stored on day 45500, 27 July 2024, yet the dates come back as 15 November.
    const Span graded = span(true, "HQ.event1", {2020, 1, 1});
    EXPECT_EQ(graded.count, 2);
    EXPECT_EQ(graded.first, QDate(2024, 11, 15));
    EXPECT_EQ(graded.last, QDate(2024, 11, 15));

    // The only grading of this event has a deleted stamp, so the count is written as 0 while both
    // seeded dates survive.
    const Span stamped = span(true, "HQ.event2", {2020, 1, 1});
    EXPECT_EQ(stamped.count, 0);
    EXPECT_EQ(stamped.first, QDate(2020, 1, 1));
    EXPECT_EQ(stamped.last, QDate(2020, 1, 1));
}
