// The coverage editor's schedule without its window: loading a contract, the days the
// calendar shows, the clash check and the save of periods, uncharged payments and days out.
#include "billing/CoverageSchedule.h"

#include "billing/CoverageSave.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "recurrence/DaysOutOfContract.h"
#include "tests/billing/CoverageFixture.h"

namespace {

// Checks the coverage schedule without its window, first the pure calculations on schedules built
// by hand, then loading, the clash check and saving against the school's database. The database
// tests load a schedule, change its periods or payments in memory, save it and compare the tables
// as text. Deleted periods stay in the schedule with a flag, so a save can tell a stored period to
// remove from a new one that was dropped before it was written. The last tests follow the days out
// of contract through a save and make the save fail at one statement after another.
CoverageSchedule marchWithAPaymentInMay(int year)
{
    CoverageSchedule schedule;
    schedule.periods.append({QStringLiteral("HQ.1"), QDate(year, 3, 1), QDate(year, 3, 31)});
    schedule.payments.append({QDate(year, 5, 15), Db::Currency(), QString(), QString()});
    return schedule;
}

} // namespace

TEST(CoverageScheduleRange, WeeksStartTheDayBeforeTheWeekOfFourDaysBeforeTheSpan)
{
    struct Case
    {
        const char* name;
        int year;
        Qt::DayOfWeek firstDay;
        QDate first;
        QDate last;
    };
    // For March 2005, four days before the 1st is Friday 25 February. Its week starts on Sunday
    // the 20th or Monday the 21st, and the range one day earlier, on the 19th or 20th. The payment
    // of 15 May plus four days gives the end. In 2004 the extra day in February makes it the 26th,
    // whose week starts on the 22nd, hence the 21st.
    const Case cases[] = {
        {"weeks from Sunday", 2005, Qt::Sunday, QDate(2005, 2, 19), QDate(2005, 5, 19)},
        {"weeks from Monday", 2005, Qt::Monday, QDate(2005, 2, 20), QDate(2005, 5, 19)},
        {"a leap year", 2004, Qt::Sunday, QDate(2004, 2, 21), QDate(2004, 5, 19)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CoverageSchedule::Range range =
            marchWithAPaymentInMay(c.year).displayedRange(c.firstDay);
        EXPECT_EQ(range.first, c.first);
        EXPECT_EQ(range.last, c.last);
    }
}

TEST(CoverageScheduleRange, DeletedPeriodsAndEarlyPaymentsCountAsTheyShould)
{
    CoverageSchedule schedule = marchWithAPaymentInMay(2005);
    // This period spans far more than the live one on both sides, so counting it by mistake would
    // show in the range, in covers() and in the count.
    schedule.periods.append({QString(), QDate(2004, 1, 1), QDate(2006, 1, 1), true});
    EXPECT_EQ(schedule.displayedRange(Qt::Sunday).first, QDate(2005, 2, 19))
        << "a deleted period shows nothing";
    EXPECT_FALSE(schedule.covers(QDate(2004, 6, 1)));
    // The last day of a period still counts as covered.
    EXPECT_TRUE(schedule.covers(QDate(2005, 3, 31)));
    EXPECT_EQ(schedule.livePeriodCount(), 1);
    schedule.payments.append({QDate(2005, 1, 10), Db::Currency(), QString(), QString()});
    // A payment before the first period pulls the start back by the same steps: 10 January less
    // four days is the 6th, its week starts on Sunday the 2nd, and the day before is the 1st.
    EXPECT_EQ(schedule.displayedRange(Qt::Sunday).first, QDate(2005, 1, 1));
}

TEST(CoverageScheduleRange, TheLeadingNumberOfADescription)
{
    // Leading spaces are skipped, a sign is kept, and text without a number gives 0. A half is
    // rounded to the even neighbour, so 2.5 becomes 2 while 3.5 becomes 4.
    const std::pair<const char*, int> cases[] = {
        {"1st Instalment", 1},
        {"12th Instalment", 12},
        {"Down Payment", 0},
        {" 7 days", 7},
        {"2.5 weeks", 2},
        {"3.5", 4},
        {"", 0},
        {"-2nd", -2},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(CoverageSchedule::leadingNumber(QString::fromLatin1(text)), number) << text;
}

class CoverageScheduleTest : public CoverageFixture
{
protected:
    void SetUp() override
    {
        CoverageFixture::SetUp();
        s = &school();
    }
    CoverageSchedule loaded(const QString& contract)
    {
        CoverageSchedule schedule;
        // A failed load is reported but does not stop the test here, since a fatal assertion
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(schedule.load(contract));
        return schedule;
    }
    const School* s = nullptr;
};

TEST_F(CoverageScheduleTest, LoadsTheContractItsMembersPeriodsAndUnchargedPayments)
{
    // Added to the contract's own pending 1st instalment of 20 November: one row due before it and
    // one after, so the order by date and the search for the first numbered payment both have
    // something to get wrong.
    charge(s->monthly, QDate(2024, 11, 10), QStringLiteral("Down Payment"), money("5"), false);
    charge(s->monthly, QDate(2024, 12, 20), QStringLiteral("3rd Instalment"), money("45"), false);
    const CoverageSchedule schedule = loaded(s->monthly);
    EXPECT_EQ(schedule.contractk, s->monthly);
    EXPECT_EQ(schedule.caption, "Adult program (Monthly)");
    EXPECT_EQ(schedule.billtok, s->anna);
    EXPECT_EQ(schedule.payername, "Anna Lee (AL)");
    EXPECT_EQ(schedule.contractconfigk, s->adults);
    EXPECT_EQ(schedule.members, QStringList{s->anna});
    EXPECT_EQ(schedule.requirementFrom, QDate(2024, 9, 1));
    EXPECT_FALSE(schedule.requirementTo.isValid()) << "open-ended";
    ASSERT_EQ(schedule.periods.size(), 1);
    EXPECT_FALSE(schedule.periods[0].coveragek.isEmpty());
    EXPECT_EQ(schedule.periods[0].startdate, QDate(2024, 11, 1));
    EXPECT_EQ(schedule.periods[0].enddate, QDate(2024, 11, 30));
    ASSERT_EQ(schedule.payments.size(), 3) << "the charged down payment is not pending";
    EXPECT_EQ(schedule.payments[0].chargeon, QDate(2024, 11, 10));
    EXPECT_EQ(schedule.payments[1].description, "1st Instalment");
    EXPECT_EQ(schedule.payments[1].amount, money("45"));
    EXPECT_EQ(schedule.payments[1].recordAs, "HQ.fee1");
    // The descriptions give 0, 1 and 3 in date order, and the first payment that carries a number
    // decides.
    EXPECT_EQ(schedule.firstinstalment, 1) << "the down payment counts as none";
}

TEST_F(CoverageScheduleTest, AMissingContractLoadsNothing)
{
    CoverageSchedule schedule;
    EXPECT_FALSE(schedule.load(QStringLiteral("HQ.999")));
    EXPECT_TRUE(schedule.periods.isEmpty());
    EXPECT_TRUE(schedule.caption.isEmpty());
    // The contract itself still exists here; only the member it is billed to cannot be found, and
    // that alone makes the load fail.
    db().execNative("UPDATE [Contract] SET billtok = 'HQ.gone' WHERE k = ?", {s->yearly});
    EXPECT_FALSE(schedule.load(s->yearly)) << "a contract without its payer";
}

// Anna's yearly contract covers 1 September to 31 October, the monthly one November.
TEST_F(CoverageScheduleTest, APeriodClashesWhenItSharesADayWithAnotherLiveContract)
{
    // Another requirement's contract over October never clashes.
    contract(s->summer, {s->anna}, QStringLiteral("Summer"), QDate(2024, 10, 1),
             QDate(2024, 10, 31));
    struct Case
    {
        const char* name;
        QDate start;
        bool periodDeleted;
        bool yearlyDeleted;
        bool clashes;
    };
    // The appended period starts on the given day and ends on 30 November, so it also overlaps
    // this contract's own November, which must not count as a clash. The case that deletes the
    // yearly contract comes last because the deletion stays in the database for whatever follows.
    const Case cases[] = {
        {"the day after the other's end", QDate(2024, 11, 1), false, false, false},
        {"one shared day", QDate(2024, 10, 31), false, false, true},
        {"a deleted period", QDate(2024, 10, 1), true, false, false},
        {"a deleted contract, or another requirement's", QDate(2024, 10, 1), false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.yearlyDeleted)
            deleteContract(s->yearly);
        CoverageSchedule schedule = loaded(s->monthly);
        schedule.periods.append({QString(), c.start, QDate(2024, 11, 30), c.periodDeleted});
        const auto clash = CoverageSave::findClash(schedule);
        // Fatal, so that a wrong answer stops the test before the dates are compared.
        ASSERT_EQ(clash.has_value(), c.clashes);
        if (clash) {
            // The clash names the other contract's whole period, not just the days shared with it.
            EXPECT_EQ(clash->startdate, QDate(2024, 9, 1));
            EXPECT_EQ(clash->enddate, QDate(2024, 10, 31));
        }
    }
}

TEST_F(CoverageScheduleTest, AClashIsRefusedWithWhatItClashesWithAndNothingIsSaved)
{
    CoverageSchedule schedule = loaded(s->monthly);
    // Moving the start back by one day shares exactly 31 October with the yearly contract, the
    // smallest possible clash.
    schedule.periods[0].startdate = QDate(2024, 10, 31);
    // The payments are emptied as well, so that a save which wrote them before refusing the clash
    // would differ from the snapshot.
    schedule.payments.clear();
    const QStringList before = stored();
    EXPECT_FALSE(CoverageSave::save(schedule));
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].title, "Clash with another contract");
    EXPECT_EQ(dialogs().messages()[0].text,
              QStringLiteral("Clashes with ") +
                  Db::jetFormat(QDate(2024, 9, 1), QStringLiteral("Short Date")).toString() +
                  QStringLiteral(" - ") +
                  Db::jetFormat(QDate(2024, 10, 31), QStringLiteral("Short Date")).toString());
    EXPECT_EQ(dialogs().messages()[0].icon, Dialogs::Icon::Critical);
    EXPECT_EQ(stored(), before);
}

// Rows the due-charge run has not reached yet, due yesterday, today and tomorrow, are kept
// once each with the fee they are raised as, however often the schedule is saved.
TEST_F(CoverageScheduleTest, SavingKeepsEveryUnchargedRowOnceWithItsFee)
{
    charge(s->monthly, QDate(2024, 11, 14), QStringLiteral("Down Payment"), money("10"), false);
    // The apostrophes would end a quoted SQL text early, so this row also shows that a description
    // is stored unharmed.
    charge(s->monthly, QDate(2024, 11, 15), QStringLiteral("O'Brien's 2nd Instalment"),
           money("20.5"), false);
    charge(s->monthly, QDate(2024, 11, 16), QStringLiteral("3rd Instalment"), money("30"), false);
    const QStringList pending = pendingOf(s->monthly);
    // The three rows above and the 1st instalment the contract already had.
    ASSERT_EQ(pending.size(), 4);
    // The second round loads what the first one stored, so a row doubled, lost or given another
    // fee by saving would show up.
    for (int round = 0; round < 2; ++round) {
        CoverageSchedule schedule = loaded(s->monthly);
        ASSERT_TRUE(CoverageSave::save(schedule));
        EXPECT_EQ(pendingOf(s->monthly), pending);
    }
    EXPECT_EQ(pendingOf(s->yearly).size(), 1) << "another contract's rows stay";
    EXPECT_EQ(rows("SELECT COUNT(*) FROM [contract schedule] WHERE Charged IS NOT NULL"),
              QStringList{"2"});
}

TEST_F(CoverageScheduleTest, APaymentStoredWithoutItsFeeTakesTheContractsBillItem)
{
    db().execNative("UPDATE [Contract] SET billitemk = 'HQ.dues' WHERE k = ?", {s->monthly});
    // Clears the fee on the payments, so the only source left is the bill item that the contract
    // was given just above.
    db().execNative("UPDATE [contract schedule] SET recordAs = NULL WHERE contractk = ?",
                    {s->monthly});
    // The schedule is loaded after both updates; loaded earlier, it would still hold the old fee.
    CoverageSchedule schedule = loaded(s->monthly);
    ASSERT_TRUE(CoverageSave::save(schedule));
    EXPECT_EQ(pendingOf(s->monthly),
              QStringList{
                  QStringLiteral("%1|1st Instalment|HQ.dues|45").arg(serial(QDate(2024, 11, 20)))});
}

TEST_F(CoverageScheduleTest, PeriodsAreDeletedInsertedAndUpdatedAsTheScheduleHoldsThem)
{
    const QString december = cover(s->monthly, QDate(2024, 12, 10), QDate(2024, 12, 20));
    CoverageSchedule schedule = loaded(s->monthly);
    ASSERT_EQ(schedule.periods.size(), 2);
    // The key is kept before the save, to prove that the longer period is the same row updated and
    // not a new one.
    const QString november = schedule.periods[0].coveragek;
    // The stored November period took in a new one over December's first week (a merge); the
    // stored December period went; a period made and removed again; a new one in January.
    schedule.periods[0].enddate = QDate(2024, 12, 7);
    // A deleted period with an empty key was never stored, so the save has nothing to remove for
    // it and must not insert it either.
    schedule.periods.append({QString(), QDate(2024, 12, 1), QDate(2024, 12, 7), true});
    schedule.periods[1].deleted = true;
    schedule.periods.append({QString(), QDate(2024, 12, 24), QDate(2024, 12, 26), true});
    schedule.periods.append({QString(), QDate(2025, 1, 10), QDate(2025, 1, 20)});
    ASSERT_TRUE(CoverageSave::save(schedule));

    // The index still counts the deleted periods: saving leaves them in the list, with the new
    // January period fifth.
    const QString january = schedule.periods[4].coveragek;
    EXPECT_FALSE(january.isEmpty()) << "a new period takes its key";
    EXPECT_TRUE(schedule.periods[2].coveragek.isEmpty());
    // Just two rows may be left: November with its old key and its end moved to 7 December, and
    // January with the key it was given.
    EXPECT_EQ(rows("SELECT coveragek, CAST(StartDate AS INTEGER), CAST(EndDate AS INTEGER) "
                   "FROM [Contract Coverage] WHERE contractk = ? ORDER BY StartDate",
                   {s->monthly}),
              (QStringList{QStringLiteral("%1|%2|%3")
                               .arg(november)
                               .arg(serial(QDate(2024, 11, 1)))
                               .arg(serial(QDate(2024, 12, 7))),
                           QStringLiteral("%1|%2|%3")
                               .arg(january)
                               .arg(serial(QDate(2025, 1, 10)))
                               .arg(serial(QDate(2025, 1, 20)))}));
    EXPECT_TRUE(
        rows("SELECT 1 FROM [Contract Coverage] WHERE coveragek = ?", {december}).isEmpty());
}

// Anna trained on 13 November; her monthly contract is cut to the 10th, so the day is out of
// contract until a save covers it again.
TEST_F(CoverageScheduleTest, TheDaysOutFollowTheSavedCoverage)
{
    // The cover is shortened directly in the table, which leaves the days out behind; purging and
    // then adding them brings the list up to date before the schedule is loaded.
    changeCover(loaded(s->monthly).periods[0].coveragek, QDate(2024, 11, 1), QDate(2024, 11, 10));
    Attendance::purgeDaysOutOfContract(true);
    Attendance::addDaysOutOfContract(true);
    const QString annaOn13th =
        QStringLiteral("%1|%2").arg(s->anna).arg(serial(QDate(2024, 11, 13)));
    ASSERT_TRUE(daysOut().contains(annaOn13th));

    CoverageSchedule schedule = loaded(s->monthly);
    // The new period runs from the 12th to the 20th and so takes in the 13th, while the 11th stays
    // uncovered between the two.
    schedule.periods.append({QString(), QDate(2024, 11, 12), QDate(2024, 11, 20)});
    ASSERT_TRUE(CoverageSave::save(schedule));
    EXPECT_FALSE(daysOut().contains(annaOn13th)) << "a new period over trained days";

    // The same schedule is used again: the first save gave this period its key, and with it the
    // second save can find the stored row and delete it.
    schedule.periods[1].deleted = true;
    ASSERT_TRUE(CoverageSave::save(schedule));
    EXPECT_TRUE(daysOut().contains(annaOn13th)) << "and out again without it";
}

// Every statement of the save fails in turn: each failure leaves the three tables and the
// schedule as they were and says so; then the save goes through.
TEST_F(CoverageScheduleTest, AFailingStatementAnywhereInTheSaveChangesNothing)
{
    changeCover(loaded(s->monthly).periods[0].coveragek, QDate(2024, 11, 1), QDate(2024, 11, 10));
    Attendance::purgeDaysOutOfContract(true);
    Attendance::addDaysOutOfContract(true);
    charge(s->monthly, QDate(2024, 11, 14), QStringLiteral("Down Payment"), money("10"), false);
    CoverageSchedule schedule = loaded(s->monthly);
    // The changes are chosen to give each part of the save work to do: a stored period to update,
    // a new one to insert, one payment to drop, another to add, and a day out of contract that
    // becomes covered.
    schedule.periods[0].enddate = QDate(2024, 11, 11);
    schedule.periods.append({QString(), QDate(2024, 11, 13), QDate(2024, 11, 30)});
    schedule.payments.removeFirst();
    schedule.payments.append(
        {QDate(2024, 12, 20), money("45"), QStringLiteral("2nd Instalment"), "HQ.fee1"});
    const QStringList before = stored();

    int failures = 0;
    // Fails the first statement, then the second, and so on, until n is beyond the last one and
    // the save succeeds; the limit only keeps a save that never succeeds from looping for ever.
    // The same schedule is used throughout, so a failed attempt must leave it fit for the next.
    for (int n = 1; n < 100; ++n) {
        SCOPED_TRACE(n);
        // Cleared in each round, so that the single message expected below belongs to this
        // failure.
        dialogs().clear();
        db().failStatement(n);
        const bool saved = CoverageSave::save(schedule);
        // The failure is switched off before the tables are read again, or it could hit the test's
        // own queries.
        db().clearFailure();
        if (saved)
            break;
        ++failures;
        EXPECT_EQ(stored(), before);
        // The new period may keep a key only if its row was kept; a key left over from a failed
        // save would make the next one treat it as already stored.
        EXPECT_TRUE(schedule.periods[1].coveragek.isEmpty());
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages()[0].title, "Changes Not Saved");
        // A transaction left open would swallow the next attempt and the checks that follow.
        EXPECT_FALSE(db().inTransaction());
    }
    // A lower count would mean that the save ended early or that some steps were not reached, and
    // the loop would have proved little.
    EXPECT_GE(failures, 8) << "the clash check, coverage, schedule and days out each failed";
    EXPECT_NE(stored(), before);
    EXPECT_FALSE(schedule.periods[1].coveragek.isEmpty());
    // The period from 13 to 30 November now covers the trained day, so it has left the days out
    // together with the rest of the save.
    EXPECT_FALSE(
        daysOut().contains(QStringLiteral("%1|%2").arg(s->anna).arg(serial(QDate(2024, 11, 13)))));
}
