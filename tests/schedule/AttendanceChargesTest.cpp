// The charges of an attendance as the front desk corrects ticks all day: a lesson billed once
// whichever fee brought it, a tick taken back with the charges it raised, a paid charge kept.
// Anna trains under a signed contract in November; her package bills a monthly fee and a
// casual lesson, and the Monday class's own fee is the same casual lesson.
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "schedule/RecordAttendance.h"
#include "schedule/RemoveAttendance.h"
#include "tests/schedule/AttendanceSchool.h"

namespace {

// Checks what recording and removing an attendance does to a member's order items, balance and
// ledger. SetUp makes the casual fee reachable both through the package and through the Monday
// class, and the helpers read the results back as text with two decimals, so amounts compare
// exactly. One test runs a table of step sequences on emptied tables; the others cover two lessons
// in a month, a removal that fails part way, the price used when both sources bring the same fee,
// and a family maximum.
const QDate kLesson(2024, 11, 18);

enum class Step
{
    Tick, // the month window's tick or a drop
    Scan, // the scan check-in: the same recording
    Untick,
    PayTheLesson // the casual lesson paid in full
};

// The cancelled count covers the whole case, so a lesson ticked again after an untick has both
// cancelled and live items. The balance is negative while the member owes money.
struct TickCase
{
    const char* name;
    QList<Step> steps;
    QStringList live; // type|description|buy of the items still billed, in order written
    int cancelled;
    QStringList kept; // what the last untick kept because it was paid
    const char* balance;
};

} // namespace

class AttendanceChargesTest : public AttendanceSchool
{
protected:
    void SetUp() override
    {
        AttendanceSchool::SetUp();
        // The fixed day lies between the two November Mondays used here, so the 18th is in the
        // past and the 25th still to come.
        Clock::setFixed(QDateTime(QDate(2024, 11, 20), QTime(9, 0)));
        const School& s = school();
        fee("HQ.tuition", "Monthly Tuition", 1);
        fee("HQ.casual", "Casual Lesson", 5, 15.0);
        package("HQ.standard", {{"HQ.tuition", 80.0}, {"HQ.casual", 15.0}}, {s.anna});
        // Every Monday tick now meets the casual fee twice, in the package and on the class time,
        // and must still bill 15.00 and not 30.00.
        db().execNative("UPDATE ClassTimes SET extrafee = 'HQ.casual' WHERE k = ?", {s.monday});
        // The school's own attendances would keep the month's fee due.
        db().execNative("DELETE FROM Attendance");
    }
    void TearDown() override
    {
        // The fixed time is set through a static call, not held by the fixture, so it would carry
        // over into later tests if it were not cleared.
        Clock::clearFixed();
        AttendanceSchool::TearDown();
    }

    QStringList liveItems(const QString& member)
    {
        // Ordering by id gives the items in the order they were written, which the expected lists
        // rely on.
        return rows("SELECT oi.[item type], oi.description, printf('%.2f', oi.buy) "
                    "FROM [order items] oi JOIN [order] o ON o.k = oi.[order] "
                    "WHERE o.[membership number] = ? AND oi.cancelled IS NULL ORDER BY oi.id",
                    {member});
    }
    QString balance(const QString& member)
    {
        return db()
            .scalarNative("SELECT printf('%.2f', balance) FROM MembersBalance WHERE k = ?",
                          {member})
            .toString();
    }
    // The ledger rows written since `after`, which must balance to the cent.
    void expectBalancedSince(qint64 after)
    {
        // SQLite's total() gives 0.0 when there are no rows, where sum() would give NULL, so a
        // step that writes nothing to the ledger passes as balanced.
        EXPECT_EQ(
            db().scalarNative("SELECT printf('%.2f', total(amt)) FROM ledger WHERE id > ?", {after})
                .toString(),
            "0.00");
    }
    qint64 lastLedgerId()
    {
        // An empty ledger gives 0, so the check that follows takes in every row written from then
        // on.
        return db().scalarNative("SELECT coalesce(max(id), 0) FROM ledger").toLongLong();
    }
    // Expects one live item of this type for the member, and can run once per emptied payments
    // table because the payment key is fixed.
    void payInFull(const QString& member, const QString& itemType)
    {
        const QString item =
            db().scalarNative("SELECT oi.k FROM [order items] oi JOIN [order] o ON o.k = "
                              "oi.[order] WHERE o.[membership number] = ? AND oi.[item type] = ? "
                              "AND oi.cancelled IS NULL",
                              {member, itemType})
                .toString();
        const double buy =
            db().scalarNative("SELECT buy FROM [order items] WHERE k = ?", {item}).toDouble();
        db().execNative("INSERT INTO payments (db, k, [membership number], amount, stamp) "
                        "VALUES ('HQ', 'HQ.pay1', ?, ?, ?)",
                        {member, buy, kLesson});
        // The link's [order] column receives the key of the order item, not that of the order
        // holding it.
        db().execNative("INSERT INTO [payment link] (db, payment, [order], amount) "
                        "VALUES ('HQ', 'HQ.pay1', ?, ?)",
                        {item, buy});
    }
};

TEST_F(AttendanceChargesTest, TickSequencesLeaveOneLessonBilledAndTheBooksTrue)
{
    const QStringList billed{"HQ.tuition|Monthly Tuition (Nov 2024)|80.00",
                             "HQ.casual|11/18/2024|15.00"};
    // In the paid case the tick bills 95.00 and the payment of 15.00 leaves -80.00. The untick
    // then cancels only the 80.00 tuition, which brings the balance to 0.00 with the paid lesson
    // still live and named in the kept list.
    const QList<TickCase> cases{
        {"tick", {Step::Tick}, billed, 0, {}, "-95.00"},
        {"tick, untick", {Step::Tick, Step::Untick}, {}, 2, {}, "0.00"},
        {"tick, untick, tick", {Step::Tick, Step::Untick, Step::Tick}, billed, 2, {}, "-95.00"},
        {"tick by scan, then by hand", {Step::Scan, Step::Tick}, billed, 0, {}, "-95.00"},
        {"a paid lesson, then untick",
         {Step::Tick, Step::PayTheLesson, Step::Untick},
         {"HQ.casual|11/18/2024|15.00"},
         1,
         {"Casual Lesson (11/18/2024)"},
         "0.00"},
    };
    const School& s = school();
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one school, so the tables are emptied before each: cancelled items are
        // counted over the whole table, and the payment key can be used again.
        for (const char* table :
             {"[payment link]", "payments", "ledger", "[order items]", "[order]", "Attendance"})
            db().execNative(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        QStringList kept;
        for (const Step step : c.steps) {
            // Taken before each step and not once per case, so that an imbalance in one step
            // cannot be evened out by a later one.
            const qint64 before = lastLedgerId();
            switch (step) {
            // Both steps make the same call, so the scan-then-hand case records one lesson twice;
            // the second call must also return true and add no item.
            case Step::Tick:
            case Step::Scan:
                ASSERT_TRUE(Attendance::recordAttendance(s.anna, s.monday, 18, 11, 2024, true));
                break;
            case Step::Untick:
                kept = Attendance::removeAttendance(s.anna, s.monday, kLesson);
                break;
            case Step::PayTheLesson:
                payInFull(s.anna, QStringLiteral("HQ.casual"));
                break;
            }
            expectBalancedSince(before);
        }
        EXPECT_EQ(liveItems(s.anna), c.live);
        EXPECT_EQ(count("[order items] WHERE cancelled IS NOT NULL"), c.cancelled);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(balance(s.anna), QLatin1String(c.balance));
        // The tax is one eleventh of the price, rounded for each item: 80.00 gives 7.27 and 15.00
        // gives 1.36, together 8.63, whereas rounding 95.00 as a whole would give 8.64. The
        // account holds the tax as a negative amount, hence the minus sign.
        EXPECT_EQ(db().scalarNative("SELECT printf('%.2f', -total(amt)) FROM ledger "
                                    "WHERE account = 'HQ.gstacc'")
                      .toString(),
                  db().scalarNative("SELECT printf('%.2f', total(round(buy / 11, 2))) FROM "
                                    "[order items] WHERE cancelled IS NULL")
                      .toString())
            << "the tax booked is the tax of the items still billed";
    }
}

TEST_F(AttendanceChargesTest, UntickingOneOfTwoLessonsKeepsTheMonthsFee)
{
    const School& s = school();
    ASSERT_TRUE(Attendance::recordAttendance(s.anna, s.monday, 18, 11, 2024, true));
    ASSERT_TRUE(Attendance::recordAttendance(s.anna, s.monday, 25, 11, 2024, true));
    // The empty list means that nothing was held back as paid; the casual item of the 18th is
    // cancelled and the tuition is not.
    EXPECT_EQ(Attendance::removeAttendance(s.anna, s.monday, kLesson), QStringList());
    EXPECT_EQ(liveItems(s.anna), QStringList({"HQ.tuition|Monthly Tuition (Nov 2024)|80.00",
                                              "HQ.casual|11/25/2024|15.00"}))
        << "the 25th still brings the month's fee due";
    EXPECT_EQ(Attendance::removeAttendance(s.anna, s.monday, {2024, 11, 25}), QStringList());
    EXPECT_EQ(liveItems(s.anna), QStringList());
    EXPECT_EQ(balance(s.anna), "0.00");
}

TEST_F(AttendanceChargesTest, AFailedUntickLeavesEverything)
{
    const School& s = school();
    ASSERT_TRUE(Attendance::recordAttendance(s.anna, s.monday, 18, 11, 2024, true));
    const QStringList before = everything();
    // Makes the first statement of the removal fail, then the second, and so on, until a run gets
    // through without reaching the failing one. That last run does the real removal, which the
    // check after the loop relies on.
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        db().failStatement(n);
        bool failed = false;
        try {
            Attendance::removeAttendance(s.anna, s.monday, kLesson);
        } catch (const talvora::Error&) {
            failed = true;
        }
        // Cleared before the comparison below, whose own queries could otherwise run into a
        // failure that is still set.
        db().clearFailure();
        if (!failed)
            break;
        // After a failure the data must match the snapshot and no transaction may stay open, or
        // the next round would start from a different state.
        ASSERT_EQ(everything(), before);
        ASSERT_FALSE(db().inTransaction());
        // Ends the loop if the removal keeps failing at every count.
        ASSERT_LT(n, 100);
    }
    EXPECT_EQ(liveItems(s.anna), QStringList());
}

TEST_F(AttendanceChargesTest, TheSameFeeInThePackageAndAsTheClassFeeIsBilledOnceAtThePackagePrice)
{
    const School& s = school();
    // The package price is moved away from the fee's own 15.00, so the amount billed shows which
    // of the two sources set it.
    db().execNative("UPDATE [Fee Group Link] SET price = 12 WHERE itemk = 'HQ.casual'");
    ASSERT_TRUE(Attendance::recordAttendance(s.anna, s.monday, 18, 11, 2024, true));
    ASSERT_TRUE(Attendance::recordAttendance(s.anna, s.wednesday, 20, 11, 2024, true));
    EXPECT_EQ(liveItems(s.anna),
              QStringList({"HQ.tuition|Monthly Tuition (Nov 2024)|80.00",
                           "HQ.casual|11/18/2024|12.00", "HQ.casual|11/20/2024|12.00"}))
        << "Monday's class fee is the package's casual lesson; Wednesday has no class fee";
    // Ben has no package: the class fee alone, at its own price.
    ASSERT_TRUE(Attendance::recordAttendance(s.ben, s.monday, 18, 11, 2024, true));
    EXPECT_EQ(liveItems(s.ben), QStringList({"HQ.casual|11/18/2024|15.00"}));
}

TEST_F(AttendanceChargesTest, AFamilyMaximumWithTaxAddedComparesPricesWithoutTax)
{
    const School& s = school();
    fee("HQ.club", "Club Fee", 1, {}, true, false);
    package("HQ.family", {{"HQ.club", 45.0}}, {s.anna, s.ben, s.chloe, s.dev});
    family({s.anna, s.ben, s.chloe, s.dev});
    // The 100.00 is measured on prices before tax: Anna and Ben use 45.00 each, which leaves 10.00
    // for Chloe, or 11.00 with a tenth added. Counting their taxed 49.50 each would leave only
    // 1.00.
    discount("HQ.club", {{1, {}, {}, {}, {}, 100.0}});
    for (const QString& m : {s.anna, s.ben, s.chloe})
        ASSERT_TRUE(Attendance::recordAttendance(m, s.wednesday, 20, 11, 2024, true));
    // Reads the club item alone, so other fees billed for the same attendance do not affect the
    // result.
    const auto club = [this](const QString& member) {
        return db()
            .scalarNative("SELECT printf('%.2f', oi.buy) FROM [order items] oi JOIN [order] o "
                          "ON o.k = oi.[order] WHERE o.[membership number] = ? "
                          "AND oi.[item type] = 'HQ.club' AND oi.cancelled IS NULL",
                          {member})
            .toString();
    };
    EXPECT_EQ(club(s.anna), "49.50");
    EXPECT_EQ(club(s.ben), "49.50");
    EXPECT_EQ(club(s.chloe), "11.00") << "10.00 left under the family's 100.00, and its tax";

    // Nothing is left for Dev while Ben's charge stands; once it is taken back, it counts no
    // more.
    EXPECT_EQ(Attendance::removeAttendance(s.ben, s.wednesday, {2024, 11, 20}), QStringList());
    // With Ben's 45.00 released, Anna and Chloe use 55.00. The 45.00 left is just enough for Dev's
    // full price, 49.50 with tax.
    ASSERT_TRUE(Attendance::recordAttendance(s.dev, s.wednesday, 20, 11, 2024, true));
    EXPECT_EQ(club(s.dev), "49.50");
}
