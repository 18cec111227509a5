// The order and payment views: the columns their readers name, which items still owe, the
// kinds of row by month, and that supplier payments and refunded allocations count nowhere.
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/support/MoneySchoolTest.h"

#include <utility>

class MoneyViewsTest : public MoneySchoolTest
{
protected:
    // Anna (karate and judo grades) bought a suit of 80.00 in November, 50.00 of it paid and a
    // refunded 30.00 allocation that counts no more; a cancelled 20.00 belt; a paid 15.00
    // grading fee and a contract charge of 45.00 in October. She paid 100.00 and took 5.00
    // back as change. Sam, a staff member, paid a supplier 500.00 under his own key. A walk-in
    // bought socks for 7.00 and paid for them.
    struct Money
    {
        QString anna, sam;
        QString suit, belt, fee, charge, socks;
        QString paid, payout, walkInPaid;
    };
    Money moneySchool()
    {
        Money s;
        s.anna = member(QStringLiteral("Anna"), QStringLiteral("Lee"));
        s.sam = member(QStringLiteral("Sam"), QStringLiteral("Staff"));
        grade(s.anna, QStringLiteral("HQ.karate"), QStringLiteral("HQ.blue"), 3);
        grade(s.anna, QStringLiteral("HQ.judo"), QStringLiteral("HQ.judo1"), 1);
        s.suit = orderItem(Item(s.anna, "80.00").ofType("HQ.suit", "Suit"));
        s.belt = orderItem(
            Item(s.anna, "20.00").cancelledOn(QDate(2024, 11, 5)).ofType("HQ.belt", "Belt"));
        s.fee =
            orderItem(Item(s.anna, "15.00").orderedOn(QDate(2024, 10, 2)).from("grading", "HQ.g1"));
        s.charge = orderItem(Item(s.anna, "45.00")
                                 .orderedOn(QDate(2024, 10, 1))
                                 .describedAs("October instalment")
                                 .from("contract", "HQ.c1"));
        s.paid = pay(s.anna, "100.00", QDate(2024, 11, 6));
        allocate(s.paid, s.suit, "50.00");
        allocate(s.paid, s.suit, "30.00", QDate(2024, 11, 7));
        allocate(s.paid, s.fee, "15.00");
        s.payout = pay(s.anna, "-5.00", QDate(2024, 11, 6));
        const QString supplier = pay(s.sam, "500.00", QDate(2024, 11, 6), "HQ.bank");
        allocate(supplier, s.suit, "500.00");
        s.socks = orderItem(Item({}, "7.00").ofType("HQ.socks", "Socks"));
        s.walkInPaid = pay({}, "7.00", QDate(2024, 11, 4));
        allocate(s.walkInPaid, s.socks, "7.00");
        return s;
    }
};

TEST_F(MoneyViewsTest, GiveTheColumnsTheirReadersName)
{
    const std::pair<const char*, const char*> views[] = {
        {"ordersowingmoney",
         "Item,studentk,familyk,Order Items.k,Membership Number,Given Names,Surname,grade,beltk,"
         "type,desc,Description,buy,owing,Supply Date,taxdetail,sortdate,comment,cancelled,"
         "infotype,suppliercode,supplieritemk"},
        {"MonthOrdersAndPayments",
         "Item,OrderItemk,k,studentk,membership number,given names,surname,grade,sortdate,type,"
         "desc,comment,Description,supply Date,cancelled,infotype,amount,buy,owing,taxdetail,"
         "suppliercode,supplieritemk,locationk,artk,m,y,Order Date"},
        {"MonthOrdersAndPaymentscombined",
         "Item,OrderItemk,k,studentk,Membership Number,given names,surname,sortdate,type,desc,"
         "comment,Description,supply Date,cancelled,infotype,amount,buy,owing,taxdetail,"
         "suppliercode,sik,locationk,m,y,Order Date"},
        {"MembersPaidSurplus", "Membership Number,balance"},
    };
    for (const auto& [view, columns] : views) {
        SCOPED_TRACE(view);
        EXPECT_EQ(rows("SELECT name FROM pragma_table_info(?)", {QString::fromUtf8(view)})
                      .join(QLatin1Char(',')),
                  QString::fromUtf8(columns));
    }
}

TEST_F(MoneyViewsTest, OwingListsLiveItemsOfMembersWithMoneyLeftToPay)
{
    const Money s = moneySchool();
    // The suit owes 30.00: the refunded allocation and the supplier's payment do not pay it.
    // The cancelled belt, the paid fee and the walk-in's socks are not listed.
    EXPECT_EQ(rows("SELECT [Order Items.k], studentk, Item, owing, buy, infotype, grade, "
                   "supplieritemk, Description FROM ordersowingmoney ORDER BY sortdate, "
                   "[Order Items.k]"),
              QStringList({s.charge + "|" + s.anna +
                               "|October instalment|45|45|1|HQ.blue|HQ.c1|October instalment",
                           s.suit + "|" + s.anna + "|Suit|30|80|1|HQ.blue||"}));

    // The member browser reads the key by the view's qualified name.
    auto owing = db().openRecordset(
        QStringLiteral("select * from ordersowingmoney where [studentk] = ? order by sortdate"),
        {s.anna});
    EXPECT_EQ(owing->value(QStringLiteral("ordersowingmoney.Order Items.k")).toString(), s.charge);
    EXPECT_EQ(owing->value(0).toString(), QStringLiteral("October instalment"));
}

TEST_F(MoneyViewsTest, MonthRowsAreItemsPaymentsAndPayoutsOncePerArt)
{
    const Money s = moneySchool();
    // Two arts: each row twice; the supplier payment and the walk-in are not members' rows.
    EXPECT_EQ(rows("SELECT k, infotype, desc, amount, owing, cancelled IS NOT NULL, m, y, "
                   "COUNT(*), group_concat(artk) FROM (SELECT * FROM MonthOrdersAndPayments "
                   "ORDER BY artk) GROUP BY k, infotype ORDER BY sortdate, k"),
              QStringList({s.charge + "|1|||45|0|10|2024|2|HQ.judo,HQ.karate",
                           s.fee + "|1|||0|0|10|2024|2|HQ.judo,HQ.karate",
                           s.suit + "|1|Suit||30|0|11|2024|2|HQ.judo,HQ.karate",
                           s.belt + "|1|Belt||20|1|11|2024|2|HQ.judo,HQ.karate",
                           s.paid + "|2|Payment|100||0|11|2024|2|HQ.judo,HQ.karate",
                           s.payout + "|3|Payout|-5||0|11|2024|2|HQ.judo,HQ.karate"}));
    // The grading events window finds the fee of one entry in one art.
    EXPECT_EQ(rows("SELECT orderitemk FROM MonthOrdersAndPayments WHERE suppliercode='grading' "
                   "AND artk='HQ.karate' AND locationk='HQ.g1' AND infotype=1"),
              QStringList({s.fee}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM MonthOrdersAndPayments WHERE studentk = ?", {s.sam}),
              QStringList({"0"}));
}

TEST_F(MoneyViewsTest, MemberWithoutGradesHasOneRowPerItem)
{
    const QString ben = member(QStringLiteral("Ben"), QStringLiteral("Okafor"));
    const QString item = orderItem(Item(ben, "12.50"));
    EXPECT_EQ(rows("SELECT k, artk IS NULL, grade IS NULL, [membership number], [given names] "
                   "FROM MonthOrdersAndPayments"),
              QStringList({item + "|1|1|BO|Ben"}));
}

TEST_F(MoneyViewsTest, CombinedRowsAreEveryonesOnceEachWithoutSupplierPayments)
{
    const Money s = moneySchool();
    EXPECT_EQ(rows("SELECT k, infotype, [Membership Number] IS NULL, sik FROM "
                   "MonthOrdersAndPaymentscombined WHERE m = 11 AND y = 2024 ORDER BY infotype, k"),
              QStringList({s.suit + "|1|0|", s.belt + "|1|0|", s.socks + "|1|1|", s.paid + "|2|0|",
                           s.walkInPaid + "|2|1|", s.payout + "|3|0|"}));
    EXPECT_EQ(rows("SELECT sik FROM MonthOrdersAndPaymentscombined WHERE k = ? AND infotype = 1",
                   {s.charge}),
              QStringList({"HQ.c1"}));
}

TEST_F(MoneyViewsTest, SurplusIsPaymentsLessStandingAllocations)
{
    const Money s = moneySchool();
    // 100.00 − 5.00 paid, 50.00 + 15.00 allocated; Sam's supplier payment is no credit.
    EXPECT_EQ(rows("SELECT [Membership Number], balance FROM MembersPaidSurplus"),
              QStringList({s.anna + "|30"}));
}
