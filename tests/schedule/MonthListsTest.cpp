// What the month window lists, without a window: the classes it offers for a location, art and
// month, and the month's payments and order items per member.
#include "core/DataLinks.h"
#include "core/cComboData.h"
#include "platform/db/Recordset.h"
#include "schedule/MonthClasses.h"
#include "schedule/MonthMoney.h"
#include "tests/support/ContractSchoolTest.h"

// Writes classes, payments and orders straight into the tables and checks what
// Attendance::monthClasses and Attendance::monthMoney read back from them, then the wording of the
// status texts. classWith adds a class with its one class time, and pay adds a payment with its
// link row. Both reading tests ask for October 2024 by a day in the middle of it and place rows on
// or near the month's edges.
class MonthListsTest : public ContractSchoolTest
{
protected:
    // A class of the location and art with one weekly class time from `started`, ended on `last`
    // when given.
    void classWith(const QString& key, const QVariant& description, const QDate& started,
                   const QDate& last = {}, const QString& location = QStringLiteral("HQ.loc"),
                   const QString& art = QStringLiteral("HQ.karate"))
    {
        db().execNative("INSERT INTO Classes (db, k, dojang, art, description, color) "
                        "VALUES ('HQ', ?, ?, ?, ?, 0)",
                        {key, location, art, description});
        // Without a valid `last` the cancelled column stays null, and the class runs on with no
        // end.
        db().execNative(
            "INSERT INTO ClassTimes (db, class, day, [start time], duration, started, "
            "cancelled, recurtype, recurfreq) VALUES ('HQ', ?, 1, 1080, 60, ?, ?, 0, 1)",
            {key, started, last.isValid() ? QVariant(last) : QVariant()});
    }

    void pay(const QVariant& member, double amount, const QDate& day)
    {
        // Static, so the payment keys go on counting through the whole run and never repeat within
        // it.
        static int next = 0;
        const QString key = QStringLiteral("HQ.mpay%1").arg(++next);
        db().execNative("INSERT INTO payments (db, k, [membership number], amount, stamp) "
                        "VALUES ('HQ', ?, ?, ?, ?)",
                        {key, member, amount, day});
        db().execNative("INSERT INTO [payment link] (db, payment, amount) VALUES ('HQ', ?, ?)",
                        {key, amount});
    }
};

TEST_F(MonthListsTest, TheClassesOfferedAreThoseRunningInTheMonth)
{
    const QDate year(2024, 1, 1);
    classWith(QStringLiteral("HQ.kids"), QStringLiteral("Kids"), year);
    classWith(QStringLiteral("HQ.ended"), QStringLiteral("Ended in September"), year,
              QDate(2024, 9, 30));
    // Ending on 1 October still counts as running in October, while the class ended on 30
    // September is out. At the other edge a start on the 31st is in and one on 1 November is out.
    classWith(QStringLiteral("HQ.last"), QStringLiteral("Beginners"), year, QDate(2024, 10, 1));
    classWith(QStringLiteral("HQ.late"), QStringLiteral("Late starters"), QDate(2024, 10, 31));
    classWith(QStringLiteral("HQ.next"), QStringLiteral("November"), QDate(2024, 11, 1));
    classWith(QStringLiteral("HQ.far"), QStringLiteral("Elsewhere"), year, {},
              QStringLiteral("HQ.far"));
    classWith(QStringLiteral("HQ.judo"), QStringLiteral("Judo"), year, {}, QStringLiteral("HQ.loc"),
              QStringLiteral("HQ.judo"));
    // A class without a description passes the query but is not offered.
    classWith(QStringLiteral("HQ.nameless"), QVariant(), year);
    classWith(QStringLiteral("HQ.gone"), QStringLiteral("Deleted"), year);
    db().execNative("UPDATE Classes SET deleted = 45000 WHERE k = 'HQ.gone'");

    const std::vector<Attendance::MonthClass> classes =
        Attendance::monthClasses(DataLinks::gClasses(), QDate(2024, 10, 20),
                                 QStringLiteral("HQ.loc"), QStringLiteral("HQ.karate"));
    QStringList offered;
    for (const Attendance::MonthClass& c : classes)
        offered << c.description + QLatin1Char('=') + c.key;
    // The order is by description: Kids was added first but comes after Beginners.
    EXPECT_EQ(offered, QStringList({"Beginners=HQ.last", "Kids=HQ.kids", "Late starters=HQ.late"}));
    // The shared class list keeps the query for its other readers, the nameless class with it.
    Db::Recordset& shared = DataLinks::gClasses().Recordset();
    // The three offered and the nameless one; the deleted class is already out here.
    EXPECT_EQ(shared.recordCount(), 4);
}

TEST_F(MonthListsTest, TheMonthsMoneyIsReadPerMemberAndForNobody)
{
    const School& s = school();
    pay(s.anna, 20.0, QDate(2024, 10, 3));
    pay(s.anna, 5.5, QDate(2024, 10, 28));
    pay(s.anna, 99.0, QDate(2024, 9, 30)); // another month
    pay(QVariant(), 10.0, QDate(2024, 10, 9));
    db().execNative("INSERT INTO [order] (db, k, [membership number], [order date]) "
                    "VALUES ('HQ', 'HQ.o1', ?, ?)",
                    {s.ben, QDate(2024, 10, 5)});
    // Two live items and one with a cancelled stamp, so Ben's count must be 2.
    db().execNative("INSERT INTO [order items] (db, [order], cancelled) VALUES "
                    "('HQ', 'HQ.o1', NULL), ('HQ', 'HQ.o1', NULL), ('HQ', 'HQ.o1', 45600)");

    const Attendance::MonthMoney all = Attendance::monthMoney(QDate(2024, 10, 15));
    EXPECT_TRUE(all.complete);
    // 20.00 and 5.50 add up to 25.50; the 99.00 of 30 September stays out.
    EXPECT_EQ(all.members.value(s.anna).paid, Db::Currency::fromDouble(25.5));
    EXPECT_EQ(all.members.value(s.anna).paidItems, 2);
    EXPECT_EQ(all.members.value(s.ben).orderItems, 2) << "the cancelled item is no order";
    EXPECT_EQ(all.nobody.paid, Db::Currency::fromDouble(10.0));
    // Chloe has no entry, so value() gives a default one, whose amount must read as no payments.
    EXPECT_EQ(Attendance::paymentsText(all.members.value(s.chloe).paid), "No Payments");

    const QStringList keys{s.ben};
    const Attendance::MonthMoney narrowed = Attendance::monthMoney(QDate(2024, 10, 15), &keys);
    EXPECT_EQ(narrowed.members.keys(), QStringList({s.ben}));
    // Narrowing to some members also drops the money that belongs to nobody.
    EXPECT_EQ(narrowed.nobody.paidItems, 0);
}

TEST_F(MonthListsTest, TheStatusTextsCountAsTheySay)
{
    EXPECT_EQ(Attendance::studentsText(0, "lesson"), "0 students this lesson ");
    EXPECT_EQ(Attendance::studentsText(1, "month"), "1 student this month ");
    EXPECT_EQ(Attendance::studentsText(12, "month"), "12 students this month ");
    // A negative sum is worded like none at all.
    EXPECT_EQ(Attendance::paymentsText(Db::Currency::fromDouble(-3)), "No Payments");
}
