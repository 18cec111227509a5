// The member lists' views and the member money views under them: which payments and links
// count, what each member owes, the current grade in each art, and the member list's rows with
// the columns their readers name.
#include "tests/support/ContractSchoolTest.h"

#include <cstdlib>
#include <utility>

class MemberListViewsTest : public ContractSchoolTest
{
protected:
    QString orderItem(const QString& member, const char* buy, const QVariant& supplied = {},
                      const QVariant& cancelled = {})
    {
        db().execNative("INSERT INTO [order] (db, [membership number], [order date]) "
                        "VALUES ('HQ', ?, 45600)",
                        {member});
        const QString order = last("order");
        db().execNative("INSERT INTO [order items] (db, [order], buy, [supply date], cancelled) "
                        "VALUES ('HQ', ?, ?, ?, ?)",
                        {order, QVariant::fromValue(money(buy)), supplied, cancelled});
        return last("order items");
    }

    QString payment(const QString& member, const char* amount, const QVariant& account = {})
    {
        db().execNative("INSERT INTO [payments] (db, [membership number], amount, stamp, "
                        "accountk) VALUES ('HQ', ?, ?, 45601, ?)",
                        {member, QVariant::fromValue(money(amount)), account});
        return last("payments");
    }

    void link(const QString& payment, const QString& item, const char* amount,
              const QVariant& refunded = {})
    {
        db().execNative("INSERT INTO [payment link] (db, payment, [order], amount, refunded) "
                        "VALUES ('HQ', ?, ?, ?, ?)",
                        {payment, item, QVariant::fromValue(money(amount)), refunded});
    }

    // A member who bought 80.00 (not supplied yet) and 20.00 (cancelled), paid 100.00, of which
    // 50.00 went to the first item and a cancelled 30.00 allocation counts no more; and a staff
    // member who paid a supplier under their own key, for a purchase order whose key is that
    // of the member's item.
    std::pair<QString, QString> moneySchool()
    {
        const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Lee"));
        const QString staff = member(QStringLiteral("Sam"), QStringLiteral("Staff"));
        const QString bought = orderItem(anna, "80.00");
        orderItem(anna, "20.00", {}, 45602);
        const QString paid = payment(anna, "100.00");
        link(paid, bought, "50.00");
        link(paid, bought, "30.00", 45603);
        db().execNative("INSERT INTO [purch order] (db, k, [ordered from], [order date]) "
                        "VALUES ('HQ', ?, 'x', 1)",
                        {bought});
        link(payment(staff, "500.00", QStringLiteral("HQ.acct")), bought, "500.00");
        return {anna, staff};
    }

    QString last(const char* table)
    {
        return db()
            .scalarNative(QStringLiteral("SELECT k FROM [%1] ORDER BY id DESC LIMIT 1")
                              .arg(QString::fromUtf8(table)))
            .toString();
    }
};

TEST_F(MemberListViewsTest, GiveTheColumnsTheirReadersName)
{
    const std::pair<const char*, const char*> views[] = {
        {"app_memberlist", "Member Name,k,Dojang,balance,totalpay,totalbuy,currentcredit,"
                           "openorders,Membership Number,shouldpromote,req,last photo,DOB,"
                           "Enrolment date,Given Names,Surname,Active,needsaction,howmany,Grade,"
                           "artk,beltk,Level,gradedate,ratingname,ratingfont"},
        {"MembersBalance", "k,totalbuy,totalpay"},
        {"zz_member_payments", "k,membership number,amount,notes,stamp"},
        {"zz_item_paid", "k,order,buy,cancelled,supply date,paid,owing"},
        {"Member - Current Grade", "k,MaxOfResult,Level,artk"},
    };
    for (const auto& [view, columns] : views) {
        SCOPED_TRACE(view);
        EXPECT_EQ(rows("SELECT name FROM pragma_table_info(?)", {QString::fromUtf8(view)})
                      .join(QLatin1Char(',')),
                  QString::fromUtf8(columns));
    }
}

TEST_F(MemberListViewsTest, MoneyLeavesSupplierPaymentsAndCancelledAllocationsOut)
{
    const auto [anna, staff] = moneySchool();
    const QString balance =
        QStringLiteral("SELECT totalbuy, totalpay FROM MembersBalance WHERE k = ?");
    EXPECT_EQ(rows(balance, {anna}), QStringList({"80|100"}));
    EXPECT_EQ(rows(balance, {staff}), QStringList({"0|0"}));
    EXPECT_EQ(rows("SELECT [membership number], amount FROM zz_member_payments"),
              QStringList({anna + "|100"}));
    EXPECT_EQ(rows("SELECT buy, paid, owing, cancelled IS NOT NULL FROM zz_item_paid ORDER BY k"),
              QStringList({"80|50|30|0", "20|0|20|1"}));
    EXPECT_EQ(rows("SELECT k, totalbuy, totalpay, balance, currentcredit, openorders, howmany "
                   "FROM app_memberlist WHERE k IN (?, ?) ORDER BY [Member Name]",
                   {anna, staff}),
              QStringList({anna + "|80|100|20|50|1|1", staff + "|0|0|0|0|0|0"}));
}

TEST_F(MemberListViewsTest, CurrentGradeIsTheBeltHighestOnTheLadderInEachArt)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Lee"));
    const QString ben = member(QStringLiteral("Ben"), QStringLiteral("Okafor"));
    // "S1.9" is the larger text, "S1.12" the higher belt.
    grade(anna, QStringLiteral("HQ.karate"), QStringLiteral("S1.12"), 12);
    grade(anna, QStringLiteral("HQ.karate"), QStringLiteral("S1.9"), 9);
    grade(anna, QStringLiteral("HQ.judo"), QStringLiteral("J.1"), 1);
    grade(ben, QStringLiteral("HQ.karate"), QStringLiteral("S1.9"), 9);
    grade(ben, QStringLiteral("HQ.karate"), QStringLiteral("S1.13"), 13);
    db().execNative("UPDATE gradings SET deleted = 45000 WHERE result = 'S1.13'");
    EXPECT_EQ(rows("SELECT k, artk, MaxOfResult, Level FROM [Member - Current Grade] "
                   "ORDER BY k, artk"),
              QStringList({anna + "|HQ.judo|J.1|1", anna + "|HQ.karate|S1.12|12",
                           ben + "|HQ.karate|S1.9|9"}));
}

TEST_F(MemberListViewsTest, ListsEachMemberOncePerArtWithGradeRatingAndAlerts)
{
    const School& s = school(); // Anna: karate blue belt, contract ending; Ben must sign
    grade(s.anna, QStringLiteral("HQ.judo"), QStringLiteral("HQ.judo1"), 1);
    db().execNative("INSERT INTO ratings (db, k, artk, name, font) "
                    "VALUES ('HQ', 'HQ.gold', 'HQ.judo', 'Gold', 255)");
    db().execNative("INSERT INTO [student art] (memberk, artk, ratingk, shouldpromote) "
                    "VALUES (?, 'HQ.judo', 'HQ.gold', 1)",
                    {s.anna});
    requireDatum(s.chloe, QStringLiteral("Email"));
    requireDatum(s.chloe, QStringLiteral("DOB"));

    const QStringList listed =
        rows("SELECT [Member Name], k, Dojang, [Membership Number], Active, req, needsaction, "
             "artk, Grade, Level, gradedate IS NOT NULL, ratingname, ratingfont, shouldpromote "
             "FROM app_memberlist WHERE k IN (?, ?, ?, ?)",
             {s.anna, s.ben, s.chloe, s.dev});
    ASSERT_EQ(listed.size(), 5);
    // Anna's two arts come together, in the order the database gives them.
    const QStringList anna = listed.filter(s.anna);
    ASSERT_EQ(anna.size(), 2);
    EXPECT_EQ(std::abs(listed.indexOf(anna.at(0)) - listed.indexOf(anna.at(1))), 1);
    const QString annaLine = "Anna Lee|" + s.anna + "|HQ.loc|AL|1|0|1|";
    EXPECT_TRUE(anna.contains(annaLine + "HQ.judo|HQ.judo1|1|1|Gold|255|1"));
    EXPECT_TRUE(anna.contains(annaLine + "HQ.karate|HQ.blue|3|1|||"));
    EXPECT_EQ(listed.filter(s.ben),
              QStringList({"Ben Okafor|" + s.ben + "|HQ.loc|BO|1|0|1||||0|||"}));
    EXPECT_EQ(listed.filter(s.chloe),
              QStringList({"Chloe Park|" + s.chloe + "|HQ.loc|CP|1|2|0||||0|||"}));
    EXPECT_EQ(listed.filter(s.dev),
              QStringList({"Dev Singh|" + s.dev + "|HQ.far|DS|0|0|0||||0|||"}));
}
