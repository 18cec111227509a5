// The contracts that warn before they end: within the warning period, not yet renewed.
#include "platform/db/Connection.h"
#include "tests/support/SchemaTest.h"

// Checks the view of contracts about to end by filling the contract, member and coverage tables.
// contract() writes one contract with its member and its period, counted in days from a fixed
// today, and nearing() returns the view as one text of keys and days left. The contracts written
// here share one requirement and one member, which is what lets a second contract stand as the
// renewal of the first.
class ContractNearingEndTest : public SchemaTest
{
protected:
    // A live contract of requirement R.1 for member HQ.9, covering [start, end] (days from
    // today, 2024-11-15).
    void contract(const QString& k, int startDays, int endDays, QVariant warn, bool deleted = false)
    {
        // Must be the day the test clock is fixed to, or the days left would shift.
        const QDate today(2024, 11, 15);
        db().execNative("insert into [Contract] (k, contractconfigk, contractconfigdesc, "
                        "contracttypek, contracttypedesc, warnbeforeend, deleted) "
                        "values (?, 'R.1', 'Monthly training', 'T.1', 'Yearly', ?, ?)",
                        {k, warn, deleted ? QVariant(today) : QVariant()});
        db().execNative("insert into [Contract Members] (contractk, memberk) values (?, 'HQ.9')",
                        {k});
        db().execNative("insert into [Contract Coverage] (contractk, StartDate, EndDate) "
                        "values (?, ?, ?)",
                        {k, today.addDays(startDays), today.addDays(endDays)});
    }
    QString nearing()
    {
        // With no rows group_concat gives NULL, which toString turns into the empty string that
        // the cases expect for no warning.
        return db()
            .scalarNative("select group_concat(contractk || ':' || daysleft) from "
                          "(select * from [Contract - nearing end] order by contractk)")
            .toString();
    }
};

TEST_F(ContractNearingEndTest, WarnsWithinThePeriodUnlessRenewed)
{
    struct Case
    {
        const char* name;
        int endDays;
        QVariant warn;
        bool renewed;
        bool deleted;
        QString expected;
    };
    // A contract is listed while its days left lie between 0 and the warning period: 10 of 14 and
    // 0 are in, 20 and -1 are out. A renewal starting on day 11 hides the contract ending on day
    // 10.
    const Case cases[] = {
        {"ends in 10 days, warns 14 before", 10, 14, false, false, "C.1:10"},
        {"ends today", 0, 14, false, false, "C.1:0"},
        {"ends in 20 days, warns 14 before", 20, 14, false, false, ""},
        {"ended yesterday", -1, 14, false, false, ""},
        {"no warning set", 10, QVariant(), false, false, ""},
        {"renewed from the day after", 10, 14, true, false, ""},
        {"deleted contract", 10, 14, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execNative("delete from [Contract]");
        db().execNative("delete from [Contract Members]");
        db().execNative("delete from [Contract Coverage]");
        contract("C.1", -300, c.endDays, c.warn, c.deleted);
        if (c.renewed)
            contract("C.2", c.endDays + 1, c.endDays + 365, QVariant());
        EXPECT_EQ(nearing(), c.expected);
    }
}

TEST_F(ContractNearingEndTest, GivesTheColumnsItsReadersUse)
{
    contract("C.1", -30, 5, 7);
    // Joining text with NULL gives NULL in SQL, so one empty column would blank the whole row;
    // deleted is therefore replaced by live. The period ends 5 days after 45611, and the date is
    // held as the real number 45616.0.
    const QVariant row = db().scalarNative(
        "select WarnBeforeEnd || '|' || EndDate || '|' || daysleft || '|' || contractconfigDesc "
        "|| '|' || contractconfigk || '|' || contracttypek || '|' || memberk || '|' || "
        "contracttypeDesc || '|' || coalesce(deleted, 'live') from [contract - nearing end]");
    EXPECT_EQ(row.toString(), "7|45616.0|5|Monthly training|R.1|T.1|HQ.9|Yearly|live");
}
