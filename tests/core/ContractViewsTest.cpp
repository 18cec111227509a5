// The contract views: the attended days that requirements demand and contracts cover, the
// alerts (days out, needs signing), the contracts window's member rows and a member's history,
// with the columns their readers name.
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "tests/support/ContractSchoolTest.h"

#include <functional>

// Checks the contract views by reading them as text: rows() gives each record as its columns
// joined with |, a NULL as nothing. Some tests fill the tables by hand with serial day numbers;
// others start from the school of the base fixture and add contracts, requirements or grades.
// Demanded days split into covered and uncovered ones, and the alerts for days out, signing and
// days left appear again in the contracts window's view and in a member's history. Where cases
// change the school in turn, a transaction undoes each change before the next.
class ContractViewsTest : public ContractSchoolTest
{
protected:
    // The lesson date of a date serial column, as text.
    static QString day(const QString& column)
    {
        // Adding 2415018.5 turns the serial into a Julian day, which SQLite's date() reads: 45611
        // becomes 2460629.5, that is 2024-11-15. A NULL date stays NULL and comes out as empty
        // text.
        return QStringLiteral("date(%1 + 2415018.5)").arg(column);
    }
};

TEST_F(ContractViewsTest, NeedsSigningListsLiveDemandsThatNoContractCoversToday)
{
    // Today is 45611 (2024-11-15).
    db().execNative(QStringLiteral(
        "INSERT INTO [Contract Config] (contractconfigk, contracttypek, Description, billtok, "
        "effectivefrom, effectiveto, deleted) VALUES "
        "('HQ.r1', 'HQ.t1', 'Adults', 'HQ.9', 45000, NULL, NULL),"
        "('HQ.r2', 'HQ.t2', 'Summer', 'HQ.9', 45000, 45610, NULL),"
        "('HQ.r3', 'HQ.t1', 'Next year', 'HQ.9', 45612, NULL, NULL),"
        "('HQ.r4', 'HQ.t1', 'Gone', 'HQ.9', 45000, NULL, 45100)"));
    // HQ.1 is on all four requirements: r1 is covered, r2 ended yesterday, r3 starts tomorrow and
    // r4 is deleted, so none of them lists this member. HQ.4 was taken off r1.
    db().execNative(QStringLiteral(
        "INSERT INTO [Contract Config Members] (contractconfigk, memberk, deleted) VALUES "
        "('HQ.r1', 'HQ.1', NULL), ('HQ.r1', 'HQ.2', NULL), ('HQ.r1', 'HQ.3', NULL),"
        "('HQ.r1', 'HQ.4', 45500), ('HQ.r2', 'HQ.1', NULL), ('HQ.r3', 'HQ.1', NULL),"
        "('HQ.r4', 'HQ.1', NULL)"));
    // HQ.1 is covered through today; HQ.2's contract ended yesterday; HQ.3's contract of the
    // requirement is cancelled.
    db().execNative(QStringLiteral(
        "INSERT INTO [Contract] (k, contractconfigk, deleted) VALUES ('HQ.c1', 'HQ.r1', NULL),"
        "('HQ.c2', 'HQ.r1', NULL), ('HQ.c3', 'HQ.r1', 45300)"));
    db().execNative(QStringLiteral("INSERT INTO [Contract Members] (contractk, memberk) VALUES "
                                   "('HQ.c1', 'HQ.1'), ('HQ.c2', 'HQ.2'), ('HQ.c3', 'HQ.3')"));
    // An end date of 45611 still covers today, 45610 does not. HQ.v3 runs to 46000, yet its
    // contract is deleted, so HQ.3 counts as uncovered.
    db().execNative(QStringLiteral(
        "INSERT INTO [Contract Coverage] (coveragek, contractk, StartDate, EndDate) VALUES "
        "('HQ.v1', 'HQ.c1', 45500, 45611), ('HQ.v2', 'HQ.c2', 45500, 45610), "
        "('HQ.v3', 'HQ.c3', 45500, 46000)"));

    // The inserts above give no value for created; the view must still deliver one, and its exact
    // value stays out of the comparison.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT contractconfigk, memberk, Description, contracttypek, billtok, "
                            "effectivefrom, effectiveto, deleted, created IS NOT NULL "
                            "FROM [contract - needs signing] ORDER BY memberk")),
        QStringList(
            {"HQ.r1|HQ.2|Adults|HQ.t1|HQ.9|45000|||1", "HQ.r1|HQ.3|Adults|HQ.t1|HQ.9|45000|||1"}));
}

TEST_F(ContractViewsTest, DaysOutCountsTheDaysOfEachLiveRequirementAndMember)
{
    db().execNative(QStringLiteral(
        "INSERT INTO [Contract Config] (contractconfigk, Description, effectivefrom, deleted) "
        "VALUES ('HQ.r1', 'Adults', 45000, NULL), ('HQ.r2', 'Gone', 45000, 45100)"));
    // The view counts the stored rows of this table and does not work the days out from lessons,
    // so they can be written directly. HQ.1 has two under the live requirement and HQ.2 has one;
    // the row of the deleted HQ.r2 is dropped.
    db().execNative(
        QStringLiteral("INSERT INTO [days out of contract] (contractconfigk, memberk, classtimek, "
                       "[training date]) VALUES ('HQ.r1', 'HQ.1', 'HQ.ct', 45200), "
                       "('HQ.r1', 'HQ.1', 'HQ.ct', 45207), ('HQ.r1', 'HQ.2', 'HQ.ct', 45207), "
                       "('HQ.r2', 'HQ.1', 'HQ.ct', 45207)"));
    EXPECT_EQ(rows(QStringLiteral("SELECT contractconfigk, memberk, Description, daysout "
                                  "FROM [contract - days out] ORDER BY memberk")),
              QStringList({"HQ.r1|HQ.1|Adults|2", "HQ.r1|HQ.2|Adults|1"}));
}

TEST_F(ContractViewsTest, GiveTheColumnsTheirReadersName)
{
    const std::pair<const char*, const char*> views[] = {
        {"Contract Update - All Days in Requirement", "Member,When,Class,contractconfigk"},
        {"Contract Update - all covered days", "Member,When,Class,contractconfigk"},
        {"Contract Update - all uncovered days", "contractconfigk,Member,When,Class"},
        {"Contract - Days Out", "Description,daysout,contractconfigk,memberk"},
        {"Contract - needs signing", "Description,deleted,effectivefrom,effectiveto,billtok,"
                                     "contractconfigk,contracttypek,memberk,created"},
        {"Contract - nearing end", "WarnBeforeEnd,EndDate,daysleft,contractconfigDesc,"
                                   "contractconfigk,contractk,contracttypek,memberk,"
                                   "contracttypeDesc,deleted"},
        {"Contracts View", "memberk,Member Name,Dojang,artk,Membership Number,Given Names,"
                           "Surname,DOB,Active,req,last photo,Grade,Level,daysout,needs signing,"
                           "daysleft"},
        {"Contracts - Complete History", "Requirement Name,contractconfigk,description,"
                                         "effectivefrom,effectiveto,config member deleted,"
                                         "daysout,needs signing,daysleft,contractk,typedesc,"
                                         "price,memberk"},
    };
    for (const auto& [view, columns] : views) {
        SCOPED_TRACE(view);
        // SQLite finds a view's name in upper or lower case, but the column names are compared
        // exactly, in spelling and order. A view that does not exist would give an empty list.
        EXPECT_EQ(rows("SELECT name FROM pragma_table_info(?)", {QString::fromUtf8(view)})
                      .join(QLatin1Char(',')),
                  QString::fromUtf8(columns));
    }
}

TEST_F(ContractViewsTest, SplitTheSchoolsDemandedDaysIntoCoveredAndUncovered)
{
    const School& s = school();
    const QString anna = s.anna, ben = s.ben, mon = s.monday, wed = s.wednesday;
    const QString select = QStringLiteral("SELECT contractconfigk, Member, %1, Class FROM [%2] "
                                          "ORDER BY contractconfigk, Member, [When]");
    const auto row = [](const QString& r, const QString& m, const char* d, const QString& c) {
        return QStringList({r, m, QString::fromUtf8(d), c}).join(QLatin1Char('|'));
    };
    // Chloe left the adult program and Dev was never in it; the summer intensive had ended
    // before Anna's other lessons.
    EXPECT_EQ(
        rows(select.arg(day("[When]"), "Contract Update - All Days in Requirement")),
        QStringList({row(s.adults, anna, "2024-09-02", mon), row(s.adults, anna, "2024-11-13", wed),
                     row(s.adults, ben, "2024-09-02", mon), row(s.adults, ben, "2024-09-04", wed),
                     row(s.summer, anna, "2024-08-26", mon)}));
    // The five demanded days must each come back in one of the two views: two here as covered,
    // three below as uncovered.
    EXPECT_EQ(rows(select.arg(day("[When]"), "Contract Update - all covered days")),
              QStringList({row(s.adults, anna, "2024-09-02", mon),
                           row(s.adults, anna, "2024-11-13", wed)}));
    EXPECT_EQ(
        rows(select.arg(day("[When]"), "Contract Update - all uncovered days")),
        QStringList({row(s.adults, ben, "2024-09-02", mon), row(s.adults, ben, "2024-09-04", wed),
                     row(s.summer, anna, "2024-08-26", mon)}));
    // Signing looks at today, not at past lessons: the summer intensive has ended and Chloe has
    // left, so Ben under the adult program remains.
    EXPECT_EQ(rows("SELECT contractconfigk, memberk FROM [Contract - needs signing]"),
              QStringList({s.adults + "|" + ben}))
        << "Anna's monthly contract covers today";
}

TEST_F(ContractViewsTest, CoverADayFromTheFirstToTheLastDayOfALiveContractsPeriod)
{
    // Ben trained on 2024-09-02 and 2024-09-04 under the adult program.
    const School& s = school();
    struct Case
    {
        const char* name;
        std::function<void()> change;
        QStringList covered;
    };
    const QDate sep1(2024, 9, 1), sep2(2024, 9, 2), sep4(2024, 9, 4), dec31(2024, 12, 31);
    // Both ends of a period belong to it: sep1 to sep2 covers 2024-09-02, and sep4 to dec31 covers
    // 2024-09-04.
    const Case cases[] = {
        {"a period ending on the first day",
         [&] { contract(s.adults, {s.ben}, "Yearly", sep1, sep2); },
         {"2024-09-02"}},
        {"a period starting on the second day",
         [&] { contract(s.adults, {s.ben}, "Yearly", sep4, dec31); },
         {"2024-09-04"}},
        {"two contracts over both days",
         [&] {
             // Both contracts cover both days, so a view that did not remove duplicates would list
             // four days instead of two. The next case does the same with two periods of one
             // contract that share 2024-09-02.
             contract(s.adults, {s.ben}, "Yearly", sep1, dec31);
             contract(s.adults, {s.anna, s.ben}, "Family", sep2, sep4);
         },
         {"2024-09-02", "2024-09-04"}},
        {"two periods of one contract over the same day",
         [&] { cover(contract(s.adults, {s.ben}, "Yearly", sep1, sep2), sep2, sep4); },
         {"2024-09-02", "2024-09-04"}},
        {"a deleted contract",
         [&] { deleteContract(contract(s.adults, {s.ben}, "Yearly", sep1, dec31)); },
         {}},
        {"a member removed from the contract",
         [&] {
             contract(s.adults, {s.ben}, "Yearly", sep1, dec31);
             // Marks Ben's membership as deleted; the contract and its period stay live, and his
             // days must lose their cover all the same.
             db().execNative("UPDATE [Contract Members] SET deleted = 45600 WHERE memberk = ?",
                             {s.ben});
         },
         {}},
        {"a contract of another requirement",
         [&] { contract(s.summer, {s.ben}, "Yearly", sep1, dec31); },
         {}},
        {"Anna's contracts only", [] {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rolls back when it goes out of scope without a commit, so each case starts from the
        // unchanged school. A contract left over from one case would cover days in the next.
        Db::Transaction undo(db());
        c.change();
        EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM [Contract Update - all covered days] "
                                      "WHERE Member = ? ORDER BY [When]")
                           .arg(day("[When]")),
                       {s.ben}),
                  c.covered);
        // Ben has two demanded days, so the uncovered ones must number 2 minus the covered ones; a
        // day lost or counted on both sides would break the sum.
        EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM [Contract Update - all uncovered days] "
                                      "WHERE Member = ?"),
                       {s.ben}),
                  QStringList({QString::number(2 - c.covered.size())}));
    }
}

TEST_F(ContractViewsTest, DemandADayFromTheRequirementsFirstToItsLastDay)
{
    // Ben trained on 2024-09-02 and 2024-09-04.
    const School& s = school();
    struct Case
    {
        const char* name;
        // A null date in to means that the requirement has no end.
        QDate from, to;
        QStringList demanded;
    };
    // The first and last days are both included: ending on 2024-09-02 still demands that day,
    // ending on 2024-09-01 demands neither.
    const Case cases[] = {
        {"open-ended from the first day", {2024, 9, 2}, {}, {"2024-09-02", "2024-09-04"}},
        {"from the day after the first", {2024, 9, 3}, {}, {"2024-09-04"}},
        {"ended on the first day", {2024, 8, 1}, {2024, 9, 2}, {"2024-09-02"}},
        {"ended before both", {2024, 8, 1}, {2024, 9, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db::Transaction undo(db());
        // The query below filters by this new key, which keeps the adult program's demand on the
        // same two days out of the result.
        const QString sparring = requirement("Sparring", c.from, c.to, {s.ben});
        EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM [Contract Update - All Days in Requirement] "
                                      "WHERE contractconfigk = ? ORDER BY [When]")
                           .arg(day("[When]")),
                       {sparring}),
                  c.demanded);
    }
    Db::Transaction undo(db());
    db().execNative("UPDATE [Contract Config] SET deleted = 45600 WHERE contractconfigk = ?",
                    {s.adults});
    EXPECT_EQ(rows("SELECT count(*) FROM [Contract Update - All Days in Requirement] "
                   "WHERE contractconfigk = ?",
                   {s.adults}),
              QStringList({"0"}))
        << "a deleted requirement demands nothing";
}

TEST_F(ContractViewsTest, ContractsViewGivesEachMemberItsRowsTogetherWithItsAlerts)
{
    const School& s = school();
    // Each art gives one row with the highest grade: the two new arts make three rows for Anna,
    // and the level 1 karate grade must not replace her blue belt at level 3.
    grade(s.anna, "HQ.judo", "HQ.judo-white", 1);
    grade(s.anna, "HQ.aikido", "HQ.aikido-white", 1);
    grade(s.anna, "HQ.karate", "HQ.white", 1); // lower than her blue belt
    requireDatum(s.anna, "Email");
    // These are the school's uncovered days as serials: 45537 and 45539 are Ben's 2024-09-02 and
    // 2024-09-04, 45530 is Anna's 2024-08-26. The parameters are numbered so that one value can
    // serve several rows.
    db().execNative("INSERT INTO [days out of contract] (contractconfigk, memberk, classtimek, "
                    "[training date]) VALUES (?1, ?2, ?3, 45537), (?1, ?2, ?3, 45539), "
                    "(?4, ?5, ?3, 45530)",
                    {s.adults, s.ben, s.monday, s.summer, s.anna});
    const QStringList got =
        rows("SELECT memberk, [Member Name], artk, Grade, Level, req, Active, daysout, "
             "[needs signing], daysleft FROM [Contracts View] WHERE Dojang = 'HQ.loc'");
    // The alerts belong to the member, so Anna's 1 day out and 15 days left are repeated on each
    // of her art rows. Ben has no art and still gets one row, with art, grade and level empty.
    // Chloe left the program and shows no alerts.
    const QStringList expected = {
        s.anna + "|Anna Lee|HQ.aikido|HQ.aikido-white|1|1|1|1||15",
        s.anna + "|Anna Lee|HQ.judo|HQ.judo-white|1|1|1|1||15",
        s.anna + "|Anna Lee|HQ.karate|HQ.blue|3|1|1|1||15",
        s.ben + "|Ben Okafor||||0|1|2|1|",
        s.chloe + "|Chloe Park||||0|1|||",
    };
    // The order of one member's rows is the database's; that they are together is the rule.
    ASSERT_EQ(got.size(), expected.size());
    // Anna's rows must fill the first three places for both slices to match, which is what shows
    // that they are together.
    EXPECT_EQ(got.mid(3), expected.mid(3));
    QStringList annas = got.mid(0, 3);
    annas.sort();
    EXPECT_EQ(annas, expected.mid(0, 3));

    // Dev is at the other location, so the query for HQ.loc above did not return this row.
    EXPECT_EQ(rows("SELECT [Member Name], Active, daysout, [needs signing], daysleft "
                   "FROM [Contracts View] WHERE Dojang = 'HQ.far'"),
              QStringList({"Dev Singh|0|||"}));
}

TEST_F(ContractViewsTest, CompleteHistoryListsEachRequirementWithTheMembersContracts)
{
    const School& s = school();
    db().execNative("INSERT INTO [days out of contract] (contractconfigk, memberk, classtimek, "
                    "[training date]) VALUES (?1, ?2, ?3, 45537), (?1, ?2, ?3, 45539), "
                    "(?4, ?5, ?3, 45530)",
                    {s.adults, s.ben, s.monday, s.summer, s.anna});
    const QString select =
        QStringLiteral(
            "SELECT [Requirement Name], contractconfigk, description, %1, %2, %3, daysout, "
            "[needs signing], daysleft, contractk, typedesc, price FROM [Contracts - Complete "
            "History] "
            "WHERE memberk = ?")
            .arg(day("effectivefrom"), day("effectiveto"), day("[config member deleted]"));
    // The common start of a row, up to the empty end date and its separator; what is appended
    // begins with the date of removal from the requirement.
    const QString adults = "Adult program|" + s.adults + "|Adult program|2024-09-01||";
    // Two contracts under one requirement give two rows, and the 15 days left stand on the monthly
    // one alone. The summer intensive has no contract but still gives a row, with its 1 day out.
    EXPECT_EQ(rows(select, {s.anna}),
              QStringList({adults + "||||" + s.yearly + "|Yearly|600",
                           adults + "|||15|" + s.monthly + "|Monthly|90",
                           "Summer intensive|" + s.summer +
                               "|Summer intensive|2024-07-01|2024-08-31||1|||||"}));
    EXPECT_EQ(rows(select, {s.ben}), QStringList({adults + "|2|1||||"}));
    EXPECT_EQ(rows(select, {s.chloe}), QStringList({"Adult program|" + s.adults +
                                                    "|Adult program|2024-09-01||2024-10-01||||||"}))
        << "a removed member keeps the requirement, marked";

    // The old membership row with its deletion date stays in the table; the history must show the
    // live row in its place, not both.
    db().execNative(
        "INSERT INTO [Contract Config Members] (contractconfigk, memberk) VALUES (?, ?)",
        {s.adults, s.chloe});
    EXPECT_EQ(rows(select, {s.chloe}), QStringList({adults + "||1||||"}))
        << "taken back on: one live row, which needs a contract signed";
    // Dev is on no requirement, so there is nothing to list.
    EXPECT_TRUE(rows(select, {s.dev}).isEmpty());
}
