// The member lists' views and the member money views under them: which payments and links
// count, what each member owes, the current grade in each art, and the member list's rows with
// the columns their readers name.
#include "tests/support/ContractSchoolTest.h"

#include <cstdlib>
#include <functional>
#include <utility>

// Writes orders, payments, allocations and gradings as plain rows into a school database, then
// reads the derived views and stored tables back as text, one string per row with the columns
// joined by '|'. Each helper inserts its rows and hands back the new key, which the next helper
// needs, so an item and a payment exist before a link joins them. The two stored-table tests run a
// list of steps over one database: each step starts from what the earlier ones left, so steps
// can't be reordered or dropped without working out the later figures again. After each step the
// stored table is also compared with a fresh calculation, which catches wrong rows of members the
// step doesn't name.
class MemberListViewsTest : public ContractSchoolTest
{
protected:
    // Opens a new order for each call and puts one item in it. The key returned is the item's, not
    // the order's, because allocations and the later updates name items. The default empty
    // variants are stored as null, meaning not supplied and not cancelled.
    QString orderItem(const QString& member, const char* buy, const QVariant& supplied = {},
                      const QVariant& cancelled = {})
    {
        db().execNative("INSERT INTO [order] (db, [membership number], [order date]) "
                        "VALUES ('HQ', ?, 45600)",
                        {member});
        // The insert names no key, so the one the database filled in is read back before the item
        // can point to its order.
        const QString order = last("order");
        db().execNative("INSERT INTO [order items] (db, [order], buy, [supply date], cancelled) "
                        "VALUES ('HQ', ?, ?, ?, ?)",
                        {order, QVariant::fromValue(money(buy)), supplied, cancelled});
        return last("order items");
    }

    // With no account the payment counts as the member's own. A value in accountk makes it a
    // supplier payment, which the money views leave out even though it carries a membership
    // number.
    QString payment(const QString& member, const char* amount, const QVariant& account = {})
    {
        db().execNative("INSERT INTO [payments] (db, [membership number], amount, stamp, "
                        "accountk) VALUES ('HQ', ?, ?, 45601, ?)",
                        {member, QVariant::fromValue(money(amount)), account});
        return last("payments");
    }

    // The [order] column of a payment link holds the key of an order item, not of an order, so
    // pass what orderItem returned. A refunded date keeps the row but takes its amount out of the
    // sums.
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
        // The purchase order takes the key of Anna's item on purpose: a link's [order] value alone
        // can't tell which of the two it belongs to.
        db().execNative("INSERT INTO [purch order] (db, k, [ordered from], [order date]) "
                        "VALUES ('HQ', ?, 'x', 1)",
                        {bought});
        // This link names the same key as Anna's item. A view that joined links to items without
        // looking at the payment's account would show 550 paid on that item instead of 50.
        link(payment(staff, "500.00", QStringLiteral("HQ.acct")), bought, "500.00");
        return {anna, staff};
    }

    // Returns the key of the row with the highest id, so it must be called straight after the
    // insert it asks about, before another row goes into the same table. The table name is put
    // into the SQL text because a name can't be bound as a parameter.
    QString last(const char* table)
    {
        return db()
            .scalarNative(QStringLiteral("SELECT k FROM [%1] ORDER BY id DESC LIMIT 1")
                              .arg(QString::fromUtf8(table)))
            .toString();
    }
};

// Compares the names and their order, so a column that is renamed, added or moved in a view fails
// here. A view that doesn't exist gives no rows, and so an empty list that matches none of the
// expected ones.
TEST_F(MemberListViewsTest, GiveTheColumnsTheirReadersName)
{
    const std::pair<const char*, const char*> views[] = {
        {"app_memberlist", "Member Name,k,Dojang,balance,totalpay,totalbuy,currentcredit,"
                           "openorders,Membership Number,shouldpromote,req,last photo,DOB,"
                           "Enrolment date,Given Names,Surname,Active,needsaction,howmany,Grade,"
                           "artk,beltk,Level,gradedate,ratingname,ratingfont"},
        {"MembersBalance", "k,totalbuy,totalpay,balance"},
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
    // No member is named here, so the single row shows that the supplier payment is missing from
    // the view altogether, not just from the totals.
    EXPECT_EQ(rows("SELECT [membership number], amount FROM zz_member_payments"),
              QStringList({anna + "|100"}));
    // A cancelled item stays in this view with its full price as owing (20|0|20), so a reader that
    // adds up what is owed must leave cancelled rows out itself. The first item has 50 paid: the
    // refunded 30 and the supplier's 500 are not in it.
    EXPECT_EQ(rows("SELECT buy, paid, owing, cancelled IS NOT NULL FROM zz_item_paid ORDER BY k"),
              QStringList({"80|50|30|0", "20|0|20|1"}));
    // The two credit figures differ: balance is paid less bought, 100 - 80 = 20, while
    // currentcredit is paid less allocated, 100 - 50 = 50. The cancelled item counts neither in
    // openorders nor in howmany.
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
    // The lower belt is written after the higher one, so a view that took the latest grading
    // instead of the highest level would also fail.
    grade(anna, QStringLiteral("HQ.karate"), QStringLiteral("S1.9"), 9);
    grade(anna, QStringLiteral("HQ.judo"), QStringLiteral("J.1"), 1);
    grade(ben, QStringLiteral("HQ.karate"), QStringLiteral("S1.9"), 9);
    grade(ben, QStringLiteral("HQ.karate"), QStringLiteral("S1.13"), 13);
    // Ben's best result is marked deleted but its row stays, so the view has to fall back to S1.9
    // at level 9 instead of dropping him or still showing level 13.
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
    // The rating and the promotion mark are given for judo alone, so the karate row below shows
    // whether they leak from one art into another.
    db().execNative("INSERT INTO [student art] (memberk, artk, ratingk, shouldpromote) "
                    "VALUES (?, 'HQ.judo', 'HQ.gold', 1)",
                    {s.anna});
    // Two required data make Chloe's req 2. Her needsaction stays 0, which shows that the two
    // alerts are counted apart.
    requireDatum(s.chloe, QStringLiteral("Email"));
    requireDatum(s.chloe, QStringLiteral("DOB"));

    // The query sets no order, so the checks below find rows by the member's key instead of by
    // position.
    const QStringList listed =
        rows("SELECT [Member Name], k, Dojang, [Membership Number], Active, req, needsaction, "
             "artk, Grade, Level, gradedate IS NOT NULL, ratingname, ratingfont, shouldpromote "
             "FROM app_memberlist WHERE k IN (?, ?, ?, ?)",
             {s.anna, s.ben, s.chloe, s.dev});
    // Four members give five rows: Anna has one for each of her two arts, and the others have one
    // each, although they have no grade.
    ASSERT_EQ(listed.size(), 5);
    // Anna's two arts come together, in the order the database gives them.
    const QStringList anna = listed.filter(s.anna);
    // This has to be an ASSERT, since the next lines read the elements 0 and 1 and would run past
    // the end of a shorter list.
    ASSERT_EQ(anna.size(), 2);
    // The two rows must be neighbours, in either order, so that a list that starts a new member
    // whenever the key changes shows Anna once.
    EXPECT_EQ(std::abs(listed.indexOf(anna.at(0)) - listed.indexOf(anna.at(1))), 1);
    // The part both of Anna's rows share: name, key, dojang, number, active 1, req 0 and
    // needsaction 1. What follows belongs to the art.
    const QString annaLine = "Anna Lee|" + s.anna + "|HQ.loc|AL|1|0|1|";
    EXPECT_TRUE(anna.contains(annaLine + "HQ.judo|HQ.judo1|1|1|Gold|255|1"));
    EXPECT_TRUE(anna.contains(annaLine + "HQ.karate|HQ.blue|3|1|||"));
    // A member without a grading keeps a row with empty art, grade and level, and 0 for the grade
    // date. An inner join to the grades would lose Ben, Chloe and Dev.
    EXPECT_EQ(listed.filter(s.ben),
              QStringList({"Ben Okafor|" + s.ben + "|HQ.loc|BO|1|0|1||||0|||"}));
    EXPECT_EQ(listed.filter(s.chloe),
              QStringList({"Chloe Park|" + s.chloe + "|HQ.loc|CP|1|2|0||||0|||"}));
    // Dev is inactive and still listed, so leaving inactive members out is up to the reader of the
    // view.
    EXPECT_EQ(listed.filter(s.dev),
              QStringList({"Dev Singh|" + s.dev + "|HQ.far|DS|0|0|0||||0|||"}));
}

// The stored money of every member is what the sums of the orders and payments give, after
// every kind of write: each step names the rows of Anna and Ben it leaves (k, bought, paid,
// allocated, open items, items owing, what they still owe), and after each the whole table is
// compared with the sums worked out afresh.
TEST_F(MemberListViewsTest, StoredMoneyFollowsEveryWrite)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Lee"));
    const QString ben = member(QStringLiteral("Ben"), QStringLiteral("Okafor"));
    const QString staff = member(QStringLiteral("Sam"), QStringLiteral("Staff"));
    // The steps are built before the first one runs, so these keys are still empty then. The
    // lambdas capture them by reference; a copy would keep the empty text.
    QString jacket, belt, gloves, paid, benPaid;
    auto sql = [this](const char* statement, const QVariantList& params = {}) {
        db().execNative(QString::fromUtf8(statement), params);
    };
    struct Step
    {
        const char* what;
        std::function<void()> write;
        // The text is compared with SELECT * after the key, so it follows the column order of
        // [member money]. A null pointer means that the member must have no row at all, which is
        // not the same as a row of zeros.
        const char* anna; // bought|paid|allocated|open|owing|still owed
        const char* ben;
    };
    const Step steps[] = {
        {"a new order of two items",
         [&] {
             jacket = orderItem(anna, "80.00");
             // Takes the order of the jacket for the second item. Calling orderItem again would
             // open a second order, and the step is about two items in one.
             sql("INSERT INTO [order items] (db, [order], buy) "
                 "SELECT 'HQ', [order], 20 FROM [order items] WHERE k = ?",
                 {jacket});
             belt = last("order items");
         },
         "100|0|0|2|2|100", "0|0|0|0|0|0"},
        {"a price change", [&] { sql("UPDATE [order items] SET buy = 19.99 WHERE k = ?", {belt}); },
         "99.99|0|0|2|2|99.99", "0|0|0|0|0|0"},
        {"a payment", [&] { paid = payment(anna, "100.00"); }, "99.99|100|0|2|2|99.99",
         "0|0|0|0|0|0"},
        {"its allocation", [&] { link(paid, jacket, "80.00"); }, "99.99|100|80|2|1|19.99",
         "0|0|0|0|0|0"},
        {"a payout", [&] { payment(anna, "-0.01"); }, "99.99|99.99|80|2|1|19.99", "0|0|0|0|0|0"},
        {"a cancelled item",
         [&] { sql("UPDATE [order items] SET cancelled = 45602 WHERE k = ?", {belt}); },
         "80|99.99|80|1|0|0", "0|0|0|0|0|0"},
        {"a supplied item",
         [&] { sql("UPDATE [order items] SET [supply date] = 45602 WHERE k = ?", {jacket}); },
         "80|99.99|80|0|0|0", "0|0|0|0|0|0"},
        {"another member pays for Anna's item",
         [&] {
             // An allocation counts for the one who paid and the debt for the one who bought: Ben
             // gets 40 allocated, while Anna's bought rises from 80 to 120 and she owes nothing on
             // the new item.
             gloves = orderItem(anna, "40.00");
             benPaid = payment(ben, "40.00");
             link(benPaid, gloves, "40.00");
         },
         "120|99.99|80|1|0|0", "0|40|40|0|0|0"},
        {"that allocation refunded",
         [&] { sql("UPDATE [payment link] SET refunded = 45610 WHERE payment = ?", {benPaid}); },
         "120|99.99|80|1|1|40", "0|40|0|0|0|0"},
        {"a supplier payment under a staff member, its link keyed like Anna's item",
         [&] { link(payment(staff, "500.00", QStringLiteral("HQ.acct")), gloves, "500.00"); },
         "120|99.99|80|1|1|40", "0|40|0|0|0|0"},
        {"an allocation deleted",
         [&] { sql("DELETE FROM [payment link] WHERE payment = ?", {paid}); },
         "120|99.99|0|1|2|120", "0|40|0|0|0|0"},
        {"an order moved to another member",
         [&] {
             // The gloves have an order of their own, so only their 40 moves: Anna goes from 120
             // to 80 bought, and Ben now has the open item and owes the 40.
             sql("UPDATE [order] SET [membership number] = ? WHERE k = "
                 "(SELECT [order] FROM [order items] WHERE k = ?)",
                 {ben, gloves});
         },
         "80|99.99|0|0|1|80", "40|40|0|1|1|40"},
        {"a payment's amount and payer changed",
         [&] {
             // Amount and payer change in one statement, so the old 100 must leave Anna and the
             // new 90 reach Ben. Anna keeps just her payout, 99.99 - 100 = -0.01, and Ben has 40 +
             // 90 = 130.
             sql("UPDATE payments SET amount = 90, [membership number] = ? WHERE k = ?",
                 {ben, paid});
         },
         "80|-0.01|0|0|1|80", "40|130|0|1|1|40"},
        {"a payment made a supplier payment",
         [&] { sql("UPDATE payments SET accountk = 'HQ.acct' WHERE k = ?", {benPaid}); },
         "80|-0.01|0|0|1|80", "40|90|0|1|1|40"},
        {"an allocation moved to another item and payment",
         [&] {
             // The earlier link of this payment was deleted, so the update finds just the one
             // added here. It ends as 40 on the jacket: Ben, who now owns the payment, has 40
             // allocated, and Anna still owes 80 - 40 = 40.
             link(paid, gloves, "10.00");
             sql("UPDATE [payment link] SET [order] = ?, amount = 40 WHERE payment = ? AND "
                 "refunded IS NULL",
                 {jacket, paid});
         },
         "80|-0.01|0|0|1|40", "40|90|40|1|1|40"},
        {"a member's rows deleted",
         [&] {
             // The items go first because they are found through Anna's orders; with the orders
             // gone the subquery would find none. Ben's 40 allocated stays although the jacket it
             // paid for no longer exists.
             sql("DELETE FROM [order items] WHERE [order] IN "
                 "(SELECT k FROM [order] WHERE [membership number] = ?)",
                 {anna});
             sql("DELETE FROM [order] WHERE [membership number] = ?", {anna});
             sql("DELETE FROM payments WHERE [membership number] = ?", {anna});
         },
         "0|0|0|0|0|0", "40|90|40|1|1|40"},
        {"a member deleted", [&] { sql("DELETE FROM Members WHERE k = ?", {anna}); }, nullptr,
         "40|90|40|1|1|40"},
    };
    const QString stored = QStringLiteral("SELECT * FROM [member money] ORDER BY k");
    // The same figures added up from the orders and payments each time it is read. Rows without a
    // member key are left out, and both queries sort by key so that the lists can be compared line
    // by line.
    const QString summed =
        QStringLiteral("SELECT * FROM zz_member_money WHERE k IS NOT NULL ORDER BY k");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.write();
        const QString row = QStringLiteral("SELECT * FROM [member money] WHERE k = ?");
        EXPECT_EQ(rows(row, {anna}),
                  step.anna ? QStringList{anna + '|' + step.anna} : QStringList());
        EXPECT_EQ(rows(row, {ben}), QStringList{ben + '|' + step.ben});
        // The staff row is checked after each step, so the supplier payment must leave it at zero
        // as well as leaving Anna's item alone.
        EXPECT_EQ(rows(row, {staff}), QStringList{staff + "|0|0|0|0|0|0"});
        EXPECT_EQ(rows(stored), rows(summed));
    }
    // A member written without a key gets a row once the key is filled.
    sql("INSERT INTO Members (db, [Given Names]) VALUES ('HQ', 'Eve')");
    EXPECT_EQ(rows(stored), rows(summed));
    // Equal counts show that each member has a row, Eve included, and that the deleted Anna left
    // none behind.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM [member money]"), rows("SELECT COUNT(*) FROM Members"));
}

// The stored grades are what the gradings give, after every kind of write: each step names the
// rows of Anna and Ben it leaves (art, belt, level), and after each the whole table is compared
// with the grades worked out afresh, and with the highest level of each member's live gradings
// in each art found by grouping them.
TEST_F(MemberListViewsTest, StoredGradesFollowEveryWrite)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Lee"));
    const QString ben = member(QStringLiteral("Ben"), QStringLiteral("Okafor"));
    const QString karate = QStringLiteral("HQ.karate"), judo = QStringLiteral("HQ.judo");
    auto sql = [this](const char* statement, const QVariantList& params = {}) {
        db().execNative(QString::fromUtf8(statement), params);
    };
    // An empty list means no grade in any art. The entries must be in the order of the art keys,
    // as the query sorts them, so judo comes before karate.
    struct Step
    {
        const char* what;
        std::function<void()> write;
        QStringList anna, ben; // art|belt|level
    };
    // On equal levels the earlier result wins: S1.12b at level 12 doesn't replace S1.12, but takes
    // its place once that is marked deleted. A result whose belt key no longer exists gives no
    // row, so renaming J.1 removes Ben's judo grade, and a new belt under that key brings it back
    // at level 2.
    const Step steps[] = {
        {"a new result",
         [&] { grade(anna, karate, QStringLiteral("S1.9"), 9); },
         {"HQ.karate|S1.9|9"},
         {}},
        {"a higher result in the same art",
         [&] { grade(anna, karate, QStringLiteral("S1.12"), 12); },
         {"HQ.karate|S1.12|12"},
         {}},
        {"a result in another art, and one for Ben",
         [&] {
             grade(anna, judo, QStringLiteral("J.1"), 1);
             grade(ben, karate, QStringLiteral("S1.9"), 9);
         },
         {"HQ.judo|J.1|1", "HQ.karate|S1.12|12"},
         {"HQ.karate|S1.9|9"}},
        {"a later result at the same level keeps the first",
         [&] { grade(anna, karate, QStringLiteral("S1.12b"), 12); },
         {"HQ.judo|J.1|1", "HQ.karate|S1.12|12"},
         {"HQ.karate|S1.9|9"}},
        {"a result marked deleted",
         [&] { sql("UPDATE gradings SET deleted = 45000 WHERE result = 'S1.12'"); },
         {"HQ.judo|J.1|1", "HQ.karate|S1.12b|12"},
         {"HQ.karate|S1.9|9"}},
        {"a result deleted",
         [&] { sql("DELETE FROM gradings WHERE result = 'S1.12b'"); },
         {"HQ.judo|J.1|1", "HQ.karate|S1.9|9"},
         {"HQ.karate|S1.9|9"}},
        {"a result moved to another member",
         [&] { sql("UPDATE gradings SET [membership number] = ? WHERE result = 'J.1'", {ben}); },
         {"HQ.karate|S1.9|9"},
         {"HQ.judo|J.1|1", "HQ.karate|S1.9|9"}},
        {"a result moved to another art",
         [&] {
             // Ben has an S1.9 too, so the member is part of the condition. The belt itself isn't
             // touched, which shows that the art of a grade comes from the grading and not from
             // the belt.
             sql("UPDATE gradings SET artk = ? WHERE [membership number] = ? AND result = 'S1.9'",
                 {judo, anna});
         },
         {"HQ.judo|S1.9|9"},
         {"HQ.judo|J.1|1", "HQ.karate|S1.9|9"}},
        {"a belt's level changed",
         [&] { sql("UPDATE belts SET level = 0 WHERE k = 'J.1'"); },
         {"HQ.judo|S1.9|9"},
         {"HQ.judo|J.1|0", "HQ.karate|S1.9|9"}},
        {"a belt's key changed",
         [&] { sql("UPDATE belts SET k = 'J.one' WHERE k = 'J.1'"); },
         {"HQ.judo|S1.9|9"},
         {"HQ.karate|S1.9|9"}},
        {"a belt added under the key the result names",
         [&] { sql("INSERT INTO belts (db, k, art, level) VALUES ('HQ', 'J.1', ?, 2)", {judo}); },
         {"HQ.judo|S1.9|9"},
         {"HQ.judo|J.1|2", "HQ.karate|S1.9|9"}},
        {"a belt deleted",
         [&] { sql("DELETE FROM belts WHERE k = 'S1.9'"); },
         {},
         {"HQ.judo|J.1|2"}},
        {"a member deleted, their gradings kept",
         [&] { sql("DELETE FROM Members WHERE k = ?", {ben}); },
         {},
         {"HQ.judo|J.1|2"}},
    };
    const QString stored = QStringLiteral("SELECT * FROM [member grade] ORDER BY k, artk");
    const QString workedOut =
        QStringLiteral("SELECT * FROM zz_member_grade WHERE k IS NOT NULL ORDER BY k, artk");
    // Works the grades out without the view, so a mistake shared by the view and the stored table
    // still shows. In SQLite a plain column next to a single MAX comes from the row that holds the
    // maximum, so b.k is the belt of that level. ORDER BY 1, 4 is member and art, the same order
    // as the other two queries.
    const QString grouped =
        QStringLiteral("SELECT g.[membership number], b.k, MAX(b.level), g.artk FROM gradings g "
                       "INNER JOIN belts b ON b.k = g.result WHERE g.deleted IS NULL "
                       "GROUP BY g.[membership number], g.artk ORDER BY 1, 4");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.write();
        // Reads through the view the lists use, while the comparisons below read the table. Unlike
        // the money row, a grade outlives its member: after Ben is deleted his judo row is still
        // expected, as his gradings remain.
        const QString row = QStringLiteral(
            "SELECT artk, MaxOfResult, Level FROM [Member - Current Grade] WHERE k = ? "
            "ORDER BY artk");
        EXPECT_EQ(rows(row, {anna}), step.anna);
        EXPECT_EQ(rows(row, {ben}), step.ben);
        EXPECT_EQ(rows(stored), rows(workedOut));
        EXPECT_EQ(rows(stored), rows(grouped));
    }
}
