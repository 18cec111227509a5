// The upkeep of the days out of contract after coverage or requirements change, and the
// day-by-day check of a recorded attendance, on the small school of the contract tests.
#include "recurrence/DaysOutOfContract.h"

#include "platform/db/Command.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "tests/support/ContractSchoolTest.h"

#include <functional>

// Runs the purge and the add over the table of days out of contract and compares what is left with
// the attendance, requirements and coverage of the shared school. Most tests change some of that
// data, call upkeep and read the table back, either as readable rows or with rowids when even a
// delete followed by the same insert must show up. Others make a chosen statement fail to check
// the rollback, or ask the named query about one member and one day. The purge comes before the
// add wherever both run.
class DaysOutOfContractTest : public ContractSchoolTest
{
protected:
    void SetUp() override
    {
        ContractSchoolTest::SetUp();
        // The queries are registered here because requiredButUnsigned opens one of them by name.
        Attendance::registerContractQueries();
    }

    // The argument true gives each routine a transaction of its own. The purge drops rows that no
    // longer hold, then the add fills in the missing ones.
    static void upkeep()
    {
        Attendance::purgeDaysOutOfContract(true);
        Attendance::addDaysOutOfContract(true);
    }

    // The table as requirement|member|day|class time, in that order.
    QStringList daysOut()
    {
        // Days are stored as serial numbers, and adding 2415018.5 turns one into the Julian day
        // that SQLite's date() reads: 45537 becomes 2460555.5, which is 2024-09-02.
        return rows("SELECT contractconfigk, memberk, date([training date] + 2415018.5), "
                    "classtimek FROM [days out of contract] "
                    "ORDER BY contractconfigk, memberk, [training date], classtimek");
    }
    // The same with each row's rowid, which changes when a row is deleted and added again.
    QStringList storedRows()
    {
        return rows("SELECT rowid, contractconfigk, memberk, [training date], classtimek "
                    "FROM [days out of contract] ORDER BY rowid");
    }
    // The fields must stay in the column order of daysOut, since the expected and the stored rows
    // are compared as joined text.
    static QString row(const QString& requirement, const QString& member, const char* day,
                       const QString& classTime)
    {
        return QStringList({requirement, member, QString::fromUtf8(day), classTime})
            .join(QLatin1Char('|'));
    }

    QStringList requiredButUnsigned(const QString& member, const QDate& day)
    {
        auto rs = Db::Command::named(db(), Attendance::requiredButUnsignedQuery)
                      .addParameter(QStringLiteral("themember"), member)
                      .addParameter(QStringLiteral("thedate"), day)
                      .open();
        QStringList keys;
        for (; !rs->eof(); rs->moveNext())
            keys << rs->value(QStringLiteral("contractconfigk")).toString();
        // Sorting lets the result be compared with a fixed list whatever order the query returns
        // its rows in.
        keys.sort();
        return keys;
    }
};

TEST_F(DaysOutOfContractTest, PurgeThenAddListsTheUncoveredDaysAndChangesNothingTheSecondTime)
{
    const School& s = school();
    // A row of a class time Ben never attended, and one of a member outside the requirement.
    db().execNative("INSERT INTO [days out of contract] (contractconfigk, memberk, classtimek, "
                    "[training date]) VALUES (?1, ?2, ?3, 45537), (?1, ?4, ?5, 45537)",
                    {s.adults, s.ben, s.wednesday, s.dev, s.monday});
    // Both planted rows, dated 2 September, have to go, while the three real uncovered days have
    // to appear.
    upkeep();
    const QStringList expected = {row(s.adults, s.ben, "2024-09-02", s.monday),
                                  row(s.adults, s.ben, "2024-09-04", s.wednesday),
                                  row(s.summer, s.anna, "2024-08-26", s.monday)};
    EXPECT_EQ(daysOut(), expected);

    // Comparing rowids shows that the second run left the rows in place. The readable rows alone
    // would look the same after a delete and a fresh insert.
    const QStringList before = storedRows();
    upkeep();
    EXPECT_EQ(storedRows(), before);
}

TEST_F(DaysOutOfContractTest, FollowsCoverageAddedShortenedAndRequirementsLeft)
{
    const School& s = school();
    upkeep();
    const QString bens = row(s.adults, s.ben, "2024-09-02", s.monday);
    const QString bensWednesday = row(s.adults, s.ben, "2024-09-04", s.wednesday);
    const QString annas = row(s.summer, s.anna, "2024-08-26", s.monday);

    // The contract covers 1 to 30 September, which takes in both of Ben's listed days, the 2nd and
    // the 4th.
    const QString monthly = contract(s.adults, {s.ben}, "Monthly", {2024, 9, 1}, {2024, 9, 30});
    upkeep();
    EXPECT_EQ(daysOut(), QStringList({annas})) << "a later coverage removes the rows";

    const QString period =
        db().scalarNative("SELECT coveragek FROM [Contract Coverage] WHERE contractk = ?",
                          {monthly})
            .toString();
    // With the cover ending on 3 September, the 2nd stays covered and only the 4th is listed
    // again.
    changeCover(period, {2024, 9, 1}, {2024, 9, 3});
    upkeep();
    EXPECT_EQ(daysOut(), QStringList({bensWednesday, annas})) << "shortened: listed again";

    // One day under two requirements gives a row under each.
    const QString sparring = requirement("Sparring", {2024, 9, 1}, {}, {s.ben});
    // The monthly contract still covers 2 September for the adult program but not for sparring, so
    // that day returns under sparring alone. Coverage counts per requirement.
    upkeep();
    EXPECT_EQ(daysOut(),
              QStringList({bensWednesday, annas, row(sparring, s.ben, "2024-09-02", s.monday),
                           row(sparring, s.ben, "2024-09-04", s.wednesday)}));

    removeFromRequirement(sparring, s.ben, {2024, 11, 15});
    // Serial day 45530 is 26 August 2024, the attendance behind Anna's summer row. Ben leaves
    // sparring only on 15 November, yet his September rows under it go as well.
    db().execNative("DELETE FROM [Attendance] WHERE member = ? AND [when] = 45530", {s.anna});
    upkeep();
    EXPECT_EQ(daysOut(), QStringList({bensWednesday}))
        << "rows of a member taken off and of an attendance gone are purged";
}

TEST_F(DaysOutOfContractTest, NarrowedToOneRequirementTouchesOnlyItsRows)
{
    const School& s = school();
    upkeep();
    contract(s.adults, {s.ben}, "Monthly", {2024, 9, 1}, {2024, 9, 3});
    // Out of line under the other requirement: Anna's summer day is now covered.
    contract(s.summer, {s.anna}, "Summer", {2024, 7, 1}, {2024, 8, 31});
    const QString stale = row(s.adults, s.anna, "2024-11-13", s.monday);
    db().execNative("INSERT INTO [days out of contract] (contractconfigk, memberk, classtimek, "
                    "[training date]) VALUES (?, ?, ?, 45609)",
                    {s.adults, s.anna, s.monday});

    // Both calls take the same key. The purge removes Ben's 2 September, now covered, and Anna's
    // planted 13 November (45609), but leaves her summer row although a contract now covers that
    // day.
    Attendance::purgeDaysOutOfContract(true, s.adults);
    Attendance::addDaysOutOfContract(true, s.adults);
    EXPECT_EQ(daysOut(), QStringList({row(s.adults, s.ben, "2024-09-04", s.wednesday),
                                      row(s.summer, s.anna, "2024-08-26", s.monday)}))
        << "the adult program is in line; the summer row waits for its own save";
    EXPECT_FALSE(daysOut().contains(stale));

    upkeep();
    EXPECT_EQ(daysOut(), QStringList({row(s.adults, s.ben, "2024-09-04", s.wednesday)}));
}

TEST_F(DaysOutOfContractTest, AFailureInsideTheCallersTransactionLeavesTheTableAsItWas)
{
    const School& s = school();
    // A stale row that the purge removes and missing rows that the add inserts.
    db().execNative("INSERT INTO [days out of contract] (contractconfigk, memberk, classtimek, "
                    "[training date]) VALUES (?, ?, ?, 45537)",
                    {s.adults, s.anna, s.monday});
    // Taken with rowids, so a row deleted and put back under a new rowid would count as a change.
    const QStringList before = storedRows();
    struct Case
    {
        const char* name;
        std::function<void(bool)> routine;
        // Statements are counted from the call to failStatement. The purge runs two deletes, so 3
        // falls in the add that follows it.
        int failingStatement;
    };
    const Case cases[] = {
        {"purge, first delete", [](bool own) { Attendance::purgeDaysOutOfContract(own); }, 1},
        {"purge, second delete", [](bool own) { Attendance::purgeDaysOutOfContract(own); }, 2},
        {"add", [](bool own) { Attendance::addDaysOutOfContract(own); }, 1},
        {"add after a purge that worked",
         [](bool own) {
             Attendance::purgeDaysOutOfContract(own);
             Attendance::addDaysOutOfContract(own);
         },
         3},
    };
    for (const Case& c : cases) {
        for (bool own : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (own ? ", own transaction" : ", caller's only"));
            {
                // This transaction is never committed, so leaving the block rolls it back. The
                // rows are compared after the block for that reason: with own false, nothing else
                // undoes a delete that already worked.
                Db::Transaction caller(db());
                db().failStatement(c.failingStatement);
                EXPECT_THROW(c.routine(own), Db::DbError);
                db().clearFailure();
            }
            EXPECT_EQ(storedRows(), before);
        }
    }
    // With its own transaction, a routine undoes its part at once and the caller may go on.
    {
        Db::Transaction caller(db());
        db().failStatement(2);
        EXPECT_THROW(Attendance::purgeDaysOutOfContract(true), Db::DbError);
        db().clearFailure();
        // Read while the caller's transaction is still open, so the first delete must already have
        // been undone by the routine itself. The commit then shows that the outer transaction is
        // still usable.
        EXPECT_EQ(storedRows(), before);
        caller.commit();
    }
    // Guards against an empty proof: had the upkeep nothing to change, the comparisons above would
    // pass without any rollback.
    upkeep();
    EXPECT_NE(storedRows(), before) << "the same upkeep without the failure changes the table";
}

TEST_F(DaysOutOfContractTest, RequiredButUnsignedAsksForOneMemberAndOneDay)
{
    const School& s = school();
    struct Case
    {
        const char* name;
        QString member;
        QDate day;
        QStringList requirements;
    };
    // The query looks at requirements and coverage, not at attendance: Ben gets the adult program
    // for 1 September, a day the upkeep never lists for him. The cases sit on either side of each
    // boundary, such as 31 August and 1 September for the end of the summer intensive.
    const Case cases[] = {
        {"uncovered on the requirement's first day", s.ben, {2024, 9, 1}, {s.adults}},
        {"the day before it", s.ben, {2024, 8, 31}, {}},
        {"inside the summer intensive", s.anna, {2024, 8, 31}, {s.summer}},
        {"the day after it ended", s.anna, {2024, 9, 1}, {}},
        {"covered by the yearly contract", s.anna, {2024, 10, 31}, {}},
        {"after the monthly contract", s.anna, {2024, 12, 1}, {s.adults}},
        {"taken off the requirement", s.chloe, {2024, 11, 15}, {}},
        {"in no requirement", s.dev, {2024, 9, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(requiredButUnsigned(c.member, c.day), c.requirements);
    }
    EXPECT_EQ(requiredButUnsigned(s.ben, QDate(2024, 9, 2)),
              QStringList(rows(
                  "SELECT DISTINCT contractconfigk FROM [Contract Update - all uncovered days] "
                  "WHERE Member = ? AND [When] = 45537",
                  {s.ben})))
        << "the day-by-day check and the upkeep agree";
    // With the day left unbound, opening the query must throw rather than return an empty result
    // that would read as nothing required.
    EXPECT_THROW(Db::Command::named(db(), Attendance::requiredButUnsignedQuery)
                     .addParameter(QStringLiteral("themember"), s.ben)
                     .open(),
                 Db::DbError);
}
