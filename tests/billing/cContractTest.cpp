// Contract types: start alignment, end dates, and the row they are kept in.
#include "billing/cContract.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/OneRecord.h"
#include "tests/billing/BillingPrinters.h"
#include "tests/support/SchemaTest.h"

#include <gtest/gtest.h>

namespace {

// Checks how a contract type turns a signing day into a start and an end date, and how its rules
// are stored. setBillDate keeps the signing day, moves it by the start rule to get startdate, and
// passes that on to findEndDate for enddate. The start rule and the duration are each stored as
// one text, and a Null warnbeforeend stands for no warning. As with payment options, the first
// save inserts a row and gives the type its key, later ones update it, and setContractk loads it.
constexpr qint32 kOnTheDay = cContract::kStartOnTheDay;
constexpr qint32 kBack = cContract::kStartBackward;
constexpr qint32 kForward = cContract::kStartForward;
constexpr qint32 kDayRule = cContract::kDayOfMonthRule;

} // namespace

// The start moves to the nearest matching day in the given direction, and a signing day that
// already matches stays. Direction 0 ignores the rest of the rule.
TEST(cContractTest, AlignsTheSigningDayByTheStartRule)
{
    struct Case
    {
        const char* name;
        qint32 direction;
        // Sunday is 0 here, while QDate::dayOfWeek gives 7 for it.
        qint32 weekday; // kDayRule: day and month below
        qint32 day;
        // 0 allows any month; 1 to 12 allow one date a year, so the move can cross into the next
        // or the last year.
        qint32 month;
        QDate signing;
        QDate expected;
    };
    const QDate wed13Mar(2024, 3, 13);
    // A day past the end of a month falls on its last day, but the direction matters: with day 31,
    // 30 April stays when moving forward and goes to 31 March when moving back. In the same way 29
    // February becomes 28 February in 2026 and stays the 29th in 2024.
    const Case cases[] = {
        {"Wednesday back to Monday", kBack, 1, 1, 1, wed13Mar, {2024, 3, 11}},
        {"Wednesday on to Monday", kForward, 1, 1, 1, wed13Mar, {2024, 3, 18}},
        {"Monday stays backward", kBack, 1, 1, 1, {2024, 3, 11}, {2024, 3, 11}},
        {"Monday stays forward", kForward, 1, 1, 1, {2024, 3, 11}, {2024, 3, 11}},
        {"Wednesday on to Friday", kForward, 5, 1, 1, wed13Mar, {2024, 3, 15}},
        {"Wednesday back to Friday", kBack, 5, 1, 1, wed13Mar, {2024, 3, 8}},
        {"Saturday on to Sunday", kForward, 0, 1, 1, {2024, 3, 16}, {2024, 3, 17}},
        {"on to the 1st", kForward, kDayRule, 1, 0, wed13Mar, {2024, 4, 1}},
        {"the 1st stays", kForward, kDayRule, 1, 0, {2024, 3, 1}, {2024, 3, 1}},
        {"back to the 15th of last month", kBack, kDayRule, 15, 0, wed13Mar, {2024, 2, 15}},
        {"back to the 15th of this month", kBack, kDayRule, 15, 0, {2024, 3, 20}, {2024, 3, 15}},
        {"on to the 31st of a 30-day month",
         kForward,
         kDayRule,
         31,
         0,
         {2024, 4, 10},
         {2024, 4, 30}},
        {"on to the 31st from the 30th of April",
         kForward,
         kDayRule,
         31,
         0,
         {2024, 4, 30},
         {2024, 4, 30}},
        {"back to the 31st from the 30th of April",
         kBack,
         kDayRule,
         31,
         0,
         {2024, 4, 30},
         {2024, 3, 31}},
        {"on to the 15th across the year",
         kForward,
         kDayRule,
         15,
         0,
         {2024, 12, 20},
         {2025, 1, 15}},
        {"back to the 20th across the year", kBack, kDayRule, 20, 0, {2024, 1, 5}, {2023, 12, 20}},
        {"on to 1 July next year", kForward, kDayRule, 1, 7, {2024, 8, 2}, {2025, 7, 1}},
        {"on to 1 July this year", kForward, kDayRule, 1, 7, wed13Mar, {2024, 7, 1}},
        {"back to 1 July last year", kBack, kDayRule, 1, 7, wed13Mar, {2023, 7, 1}},
        {"back to 1 July this year", kBack, kDayRule, 1, 7, {2024, 8, 2}, {2024, 7, 1}},
        {"1 July stays", kBack, kDayRule, 1, 7, {2024, 7, 1}, {2024, 7, 1}},
        {"on to 29 February in a common year",
         kForward,
         kDayRule,
         29,
         2,
         {2025, 3, 1},
         {2026, 2, 28}},
        {"on to 29 February in a leap year",
         kForward,
         kDayRule,
         29,
         2,
         {2023, 3, 1},
         {2024, 2, 29}},
        {"direction 0 keeps a Wednesday", kOnTheDay, 1, 1, 1, wed13Mar, wed13Mar},
        {"direction 0 keeps any day of the month", kOnTheDay, kDayRule, 31, 7, wed13Mar, wed13Mar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cContract type;
        type.startdirection = c.direction;
        type.startweekday = c.weekday;
        type.startday = c.day;
        type.startmonth = c.month;
        type.setBillDate(c.signing);
        EXPECT_EQ(type.startdate, c.expected);
        // The signing day is kept beside the aligned start and is not overwritten by it.
        EXPECT_EQ(type.billDate(), c.signing);
        // The term runs from the aligned start, not from the signing day. findEndDate has its own
        // test below, so agreeing with it is enough here.
        EXPECT_EQ(type.enddate, type.findEndDate(c.expected));
    }
}

// The term is added to the start and one day is taken off, so start and end both belong to it: 1
// March plus 30 days is 31 March, which ends on 30 March. An empty term thus ends the day before
// it starts.
TEST(cContractTest, EndsOnTheLastDayOfTheTerm)
{
    struct Case
    {
        const char* name;
        qint32 years, months, days;
        QDate start;
        QDate expected;
    };
    // Months are added before the day is taken off, and a short month cuts the date first. 31
    // January 2023 plus a month is 28 February, so the term ends on the 27th; a year from 29
    // February 2024 ends on 27 February 2025 for the same reason.
    const Case cases[] = {
        {"a year over a leap day", 1, 0, 0, {2024, 3, 1}, {2025, 2, 28}},
        {"thirty days", 0, 0, 30, {2024, 3, 1}, {2024, 3, 30}},
        {"no term ends the day before", 0, 0, 0, {2024, 3, 1}, {2024, 2, 29}},
        {"a year from a leap day", 1, 0, 0, {2024, 2, 29}, {2025, 2, 27}},
        {"a month from 31 January", 0, 1, 0, {2023, 1, 31}, {2023, 2, 27}},
        {"a year and a half", 1, 6, 0, {2024, 1, 15}, {2025, 7, 14}},
        {"one day", 0, 0, 1, {2024, 3, 1}, {2024, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cContract type;
        // All three are set in every case, because a new type already has a term of one year.
        type.years = c.years;
        type.months = c.months;
        type.days = c.days;
        EXPECT_EQ(type.findEndDate(c.start), c.expected);
    }
}

TEST(cContractTest, StartsWithTheDefaultsOfANewType)
{
    const cContract type;
    EXPECT_EQ(type.contractk(), "");
    // The parts are direction, weekday, day and month. Direction 0 means that a new type starts on
    // the signing day.
    EXPECT_EQ(type.DB_startfrom(), "0|1|1|1");
    EXPECT_EQ(type.durationText(), "1.0.0");
    EXPECT_TRUE(type.warn);
    EXPECT_EQ(type.warnbeforeend, 30);
    EXPECT_FALSE(type.rollover);
    // The dates stay at zero until setBillDate computes them.
    EXPECT_EQ(type.startdate, QDate(1899, 12, 30));
    EXPECT_EQ(type.enddate, QDate(1899, 12, 30));
    EXPECT_EQ(type.billDate(), QDate(1899, 12, 30));
}

// Reading stops at the first part that is missing or is no number: "2|x|15|3" sets only the
// direction, and 15 and 3 are not taken over. A fifth part is ignored.
TEST(cContractTest, StartRuleTextSetsTheFieldsBeforeAFault)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"2|7|15|3", "2|7|15|3"}, {"1|5", "1|5|1|1"},       {"2|x|15|3", "2|1|1|1"},
        {"", "0|1|1|1"},          {"2|3|4|5|6", "2|3|4|5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        cContract type;
        type.setDB_startfrom(c.text);
        EXPECT_EQ(type.DB_startfrom(), c.expected);
    }
}

// Adds direct access to the table, so that rows can be set up and read without going through
// cContract.
class cContractStoreTest : public SchemaTest
{
protected:
    // Writes a row by hand, which allows short texts and Nulls that a complete type would not
    // store; an empty QVariant is bound as Null. The key is always the same, so an earlier row has
    // to be deleted before the next call.
    QString insertRow(const QVariant& duration, const QVariant& startfrom, const QVariant& warn)
    {
        db().execNative("insert into [Contract Type] (db, contracttypek, description, duration, "
                        "startfrom, warnbeforeend, rollover) values ('HQ', 'HQ.77', 'Stored', "
                        "?, ?, ?, 1)",
                        {duration, startfrom, warn});
        return QStringLiteral("HQ.77");
    }
    // The name is part of the SQL text and must be a real column; only the key can be bound.
    QVariant column(const QString& key, const QString& name)
    {
        return db().scalarNative(
            QStringLiteral("select %1 from [Contract Type] where contracttypek=?").arg(name),
            {key});
    }
};

TEST_F(cContractStoreTest, SaveThenLoadGivesEqualFields)
{
    cContract saved;
    saved.description = "Kim's black belt club";
    saved.years = 2;
    saved.months = 3;
    saved.days = 4;
    // Differs from the default in all four parts, so the load below has to read each of them.
    saved.setDB_startfrom("2|7|31|0");
    saved.warnbeforeend = 45;
    saved.rollover = true;
    saved.save();
    EXPECT_EQ(saved.contractk(), "HQ.1");
    EXPECT_EQ(column("HQ.1", "duration").toString(), "2.3.4");
    EXPECT_EQ(column("HQ.1", "startfrom").toString(), "2|7|31|0");
    // The row also records the database it belongs to, the same text that begins its key.
    EXPECT_EQ(column("HQ.1", "db").toString(), "HQ");

    cContract loaded;
    loaded.setContractk("HQ.1");
    EXPECT_EQ(loaded.contractk(), "HQ.1");
    EXPECT_EQ(loaded.description, "Kim's black belt club");
    EXPECT_EQ(loaded.durationText(), "2.3.4");
    EXPECT_EQ(loaded.DB_startfrom(), "2|7|31|0");
    EXPECT_TRUE(loaded.warn);
    EXPECT_EQ(loaded.warnbeforeend, 45);
    EXPECT_TRUE(loaded.rollover);
}

// The key decides between insert and update: the first save sets it, so the second changes the
// same row and the count stays at 1.
TEST_F(cContractStoreTest, UpdatesTheRowOnceItHasAKey)
{
    cContract type;
    type.description = "Yearly";
    type.save();
    type.description = "Yearly (O'Brien)";
    type.warn = false;
    // This number is lost on purpose of the rule: while warn is false, Null is stored in its
    // place.
    type.warnbeforeend = 12;
    type.save();
    EXPECT_EQ(type.contractk(), "HQ.1");
    EXPECT_EQ(db().scalarNative("select count(*) from [Contract Type]").toInt(), 1);
    EXPECT_EQ(column("HQ.1", "description").toString(), "Yearly (O'Brien)");
    EXPECT_TRUE(column("HQ.1", "warnbeforeend").isNull());
    // The day number 45611 is 15 November 2024, and 14.5 / 24 adds 14:30 as a part of the day. The
    // margin of 1e-6 days is under a tenth of a second.
    EXPECT_NEAR(column("HQ.1", "updated").toDouble(), 45611.0 + 14.5 / 24, 1e-6);

    cContract loaded;
    // A Null turns warn off but does not touch the number of days, so 99 is still there after the
    // load.
    loaded.warnbeforeend = 99;
    loaded.setContractk("HQ.1");
    EXPECT_FALSE(loaded.warn);
    EXPECT_EQ(loaded.warnbeforeend, 99);
}

TEST_F(cContractStoreTest, ShortStoredTextsKeepTheOtherParts)
{
    struct Case
    {
        const char* duration;
        const char* startfrom;
        const char* expectedDuration;
        const char* expectedStart;
    };
    // The fields are first set to 5 months, 6 days and "0|8|9|9". A stored "2" then replaces only
    // the years and gives "2.5.6", and "1|x|4|4" replaces only the direction and gives "1|8|9|9".
    const Case cases[] = {
        {"2", "2|3", "2.5.6", "2|3|9|9"},
        {"1.6", "1|x|4|4", "1.6.6", "1|8|9|9"},
        {"3.2.1", "2|7|15|3", "3.2.1", "2|7|15|3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        // insertRow uses one fixed key, so the row of the last case has to go first.
        db().execNative("delete from [Contract Type]");
        const QString key = insertRow(c.duration, c.startfrom, 10);
        cContract type;
        type.months = 5;
        type.days = 6;
        type.setDB_startfrom("0|8|9|9");
        type.setContractk(key);
        EXPECT_EQ(type.durationText(), c.expectedDuration);
        EXPECT_EQ(type.DB_startfrom(), c.expectedStart);
        EXPECT_EQ(type.description, "Stored");
    }
}

TEST_F(cContractStoreTest, NullColumnsAndAMissingRowLeaveTheFields)
{
    const QString key = insertRow(QVariant(), QVariant(), QVariant());
    cContract type;
    type.setContractk(key);
    EXPECT_EQ(type.durationText(), "1.0.0");
    EXPECT_EQ(type.DB_startfrom(), "0|1|1|1");
    // The one Null that changes a field: warn starts as true, and the missing number of days
    // switches it off.
    EXPECT_FALSE(type.warn);
    EXPECT_EQ(type.description, "Stored");

    cContract missing;
    missing.description = "Unsaved";
    missing.setContractk("HQ.404");
    EXPECT_EQ(missing.contractk(), "HQ.404");
    EXPECT_EQ(missing.description, "Unsaved");
    // Without a row there is no Null to read, so warn keeps its default, unlike above.
    EXPECT_TRUE(missing.warn);
    // The key is set, so save tries an update, finds no row and throws instead of inserting a new
    // one.
    EXPECT_THROW(missing.save(), Db::RecordGoneError) << "a type gone is not written again";
    // The one row is the one inserted at the top of this test.
    EXPECT_EQ(db().scalarNative("select count(*) from [Contract Type]").toInt(), 1);
}

TEST_F(cContractStoreTest, AFailedInsertKeepsNoKeyAndNoRow)
{
    cContract type;
    type.description = "Monthly";
    // A new type takes two statements, the insert and then the key. Failing the second shows that
    // the two succeed or fail together.
    db().failStatement(2); // the key update after the insert
    EXPECT_THROW(type.save(), Db::DbError);
    // An empty key still marks the type as new; a key kept here would point to a row that does not
    // exist.
    EXPECT_EQ(type.contractk(), "");
    EXPECT_EQ(db().scalarNative("select count(*) from [Contract Type]").toInt(), 0);
}
