// The promotion check: the next live belt of the art, the points of the classes attended since
// the day of the last grading, the months since it and the age, and the verdict recorded.
#include "grading/cpromo.h"

#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "tests/support/SchemaTest.h"

#include <optional>

class cpromoTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // In ladder order: A0; at level 1 a deleted belt of A and a belt of B; A2; A3 (no
        // requirements but a month).
        db().execute(QStringLiteral(
            "insert into belts (db, k, art, [level], description, points, [time], age, deleted) "
            "values ('HQ', 'A0', 'HQ.A', 0, 'White', Null, Null, Null, Null), "
            "('HQ', 'A1', 'HQ.A', 1, 'Gone', 1, 0, 0, 45000), "
            "('HQ', 'B1', 'HQ.B', 1, 'Other', 1, 0, 0, Null), "
            "('HQ', 'A2', 'HQ.A', 2, 'Yellow', 20, 3, 12, Null), "
            "('HQ', 'A3', 'HQ.A', 3, 'Green', Null, 1, Null, Null)"));
        db().execute(
            QStringLiteral("insert into art (db, k, name) values ('HQ', 'HQ.A', 'Aikido'), "
                           "('HQ', 'HQ.B', 'Boxing')"));
        db().execute(QStringLiteral(
            "insert into Classes (db, k, art, description) values ('HQ', 'C.A', 'HQ.A', 'Kids'), "
            "('HQ', 'C.B', 'HQ.B', 'Boxing')"));
        db().execute(QStringLiteral(
            "insert into ClassTimes (db, k, class, points) values ('HQ', 'T.A', 'C.A', 10), "
            "('HQ', 'T.none', 'C.A', Null), ('HQ', 'T.B', 'C.B', 50)"));
        // 10 August (the grading day), 11 August and 1 September in art A; art B's class.
        db().execute(QStringLiteral(
            "insert into Attendance (db, k, member, class, [when]) values "
            "('HQ', 'a1', 'M', 'T.A', #2024-08-10#), ('HQ', 'a2', 'M', 'T.A', #2024-08-11#), "
            "('HQ', 'a3', 'M', 'T.A', #2024-09-01#), ('HQ', 'a4', 'M', 'T.B', #2024-09-02#), "
            "('HQ', 'a5', 'N', 'T.none', #2024-09-02#)"));
    }

    std::optional<bool> stored(const QString& member)
    {
        const QVariant value = db().scalarNative(
            "select shouldpromote from [student art] where memberk = ? and artk = 'HQ.A'",
            {member});
        return value.isNull() ? std::nullopt : std::optional<bool>(value.toBool());
    }
};

TEST_F(cpromoTest, NothingIsDueBeforeTheBeltsAreRead)
{
    cpromo check;
    EXPECT_FALSE(check.checkperson("M", "HQ.A", "A0", QDateTime(QDate(2024, 8, 10), {}), 40, true));
    EXPECT_FALSE(stored("M").has_value());
}

TEST_F(cpromoTest, MemberIsDueWithEnoughPointsMonthsAndAge)
{
    struct Case
    {
        const char* what;
        const char* member;
        const char* belt;
        QDate graded;
        int age;
        bool writeAlways;
        bool due;
        std::optional<bool> recorded;
    };
    const Case cases[] = {
        // From White the next belt is Yellow: 20 points, 3 months, age 12, all exactly met
        // (the grading day's class does not count, the next day's does).
        {"exactly enough", "M", "A0", {2024, 8, 10}, 12, true, true, true},
        {"too young", "M", "A0", {2024, 8, 10}, 11, true, false, false},
        {"too young, not stored", "M", "A0", {2024, 8, 10}, 11, false, false, std::nullopt},
        {"graded the next day: 10 points", "M", "A0", {2024, 8, 11}, 30, true, false, false},
        {"a belt not in the table", "M", "X9", {2024, 8, 10}, 30, true, false, std::nullopt},
        {"from a passed-over belt", "M", "A1", {2024, 8, 10}, 12, true, true, true},
        {"points of classes without points are 0", "N", "A2", {2024, 8, 1}, 9, true, true, true},
        {"at the top belt", "M", "A3", {2024, 1, 1}, 40, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().execNative("delete from [student art]");
        cpromo check;
        check.reload();
        EXPECT_EQ(check.checkperson(c.member, "HQ.A", c.belt, QDateTime(c.graded, QTime(0, 0)),
                                    c.age, c.writeAlways),
                  c.due);
        EXPECT_EQ(stored(c.member), c.recorded);
    }
}

TEST_F(cpromoTest, VerdictUpdatesTheMembersArtRow)
{
    db().execute("insert into [student art] (memberk, artk, ratingk, shouldpromote) values "
                 "('M', 'HQ.A', 'HQ.r1', True)");
    cpromo check;
    check.reload();
    EXPECT_FALSE(check.checkperson("M", "HQ.A", "A3", QDateTime(QDate(2024, 1, 1), {}), 40, true));
    EXPECT_EQ(stored("M"), false) << "at the top belt a member is no longer due";
    EXPECT_EQ(db().scalarNative("select count(*) from [student art]").toInt(), 1);
    EXPECT_EQ(db().scalarNative("select ratingk from [student art]").toString(), "HQ.r1");
}

TEST_F(cpromoTest, MonthsCountCalendarMonthBoundaries)
{
    const struct
    {
        QDate graded;
        QDate today;
        bool due; // Green needs one month
    } cases[] = {
        {{2025, 1, 31}, {2025, 2, 1}, true},
        {{2025, 2, 1}, {2025, 2, 28}, false},
        {{2024, 12, 31}, {2025, 1, 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.graded.toString(Qt::ISODate).toStdString());
        Clock::setFixed(QDateTime(c.today, QTime(9, 0)));
        cpromo check;
        check.reload();
        EXPECT_EQ(check.checkperson("M", "HQ.A", "A2", QDateTime(c.graded, QTime(0, 0)), 30, false),
                  c.due);
    }
}
