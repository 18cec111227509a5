// The family discount of a fee: which place applies, and how its figures change the price.
#include "tests/schedule/AttendanceSchool.h"

// Stores discount places for a fee and checks the price that Attendance::feeDiscount works out
// from them. The first test tries a place's figures singly and together with nothing paid. The
// second adds stored orders, because the family maximum depends on earlier payments. The last
// checks the SQL text for a value that may be null.
class FeeDiscountTest : public AttendanceSchool
{
};

TEST_F(FeeDiscountTest, ThePlacesFiguresApplyInTheirOrder)
{
    struct Case
    {
        const char* name;
        Place place;
        const char* price;
        const char* expected;
    };
    const QVariant none;
    // After the place's number come rebate, charge, minimum, maximum and family maximum. A charge
    // of 12 with a rebate of 5 gives 12, not 7. The maximum works before the minimum, so 20 and
    // then 35 give 35. Nothing stops the price at zero: 30 less 40 is -10.
    const Case cases[] = {
        {"no figures", {1, none, none, none, none, none}, "30", "30.00"},
        {"rebate", {1, 5, none, none, none, none}, "30", "25.00"},
        {"a charge replaces the price before any rebate",
         {1, 5, 12, none, none, none},
         "30",
         "12.00"},
        {"the maximum caps", {1, none, 50, none, 40, none}, "30", "40.00"},
        {"the minimum lifts", {1, 28, none, 4, none, none}, "30", "4.00"},
        {"the minimum after the maximum", {1, none, none, 35, 20, none}, "30", "35.00"},
        {"the family maximum with nothing paid", {1, none, none, none, none, 25}, "30", "25.00"},
        {"a rebate beyond the price", {1, 40, none, none, none, none}, "30", "-10.00"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString fee = QStringLiteral("HQ.fee%1").arg(++n);
        discount(fee, {c.place});
        EXPECT_EQ(Attendance::feeDiscount("HQ.nobody", fee, money(c.price), {2024, 11, 1},
                                          {2024, 12, 1}, {})
                      .toString(2),
                  c.expected);
    }
    EXPECT_EQ(
        Attendance::feeDiscount("HQ.nobody", "HQ.plain", money("30"), {}, {}, "HQ.ct").toString(2),
        "30.00")
        << "a fee without a schedule keeps its price";
}

TEST_F(FeeDiscountTest, TheFamilyMaximumCountsWhatTheFamilyPaidForThePeriod)
{
    const School& s = school();
    family({s.anna, s.ben});
    discount("HQ.monthly", {{1, {}, {}, {}, {}, 100}});
    // The item finds its order's key through last_insert_rowid(), so it must be inserted straight
    // after the order on the same connection.
    const auto paidBy = [this](const QString& member, double buy, const QDate& start) {
        db().execNative("INSERT INTO [order] (db, [membership number]) VALUES ('HQ', ?)", {member});
        db().execNative("INSERT INTO [order items] (db, [order], [item type], buy, startdate, "
                        "enddate) VALUES ('HQ', (SELECT k FROM [order] WHERE id = "
                        "last_insert_rowid()), 'HQ.monthly', ?, "
                        "?, ?)",
                        {buy, start, start.addMonths(1)});
    };
    // Only this 80 counts against the 100, leaving 20, which is below the price of 30.
    paidBy(s.anna, 80, {2024, 11, 1});
    paidBy(s.chloe, 50, {2024, 11, 1}); // not of the family
    paidBy(s.anna, 90, {2024, 10, 1});  // another period

    const auto priceFor = [&](const QString& member) {
        return Attendance::feeDiscount(member, "HQ.monthly", money("30"), {2024, 11, 1},
                                       {2024, 12, 1}, {})
            .toString(2);
    };
    // Ben is the second payer; the only place is the first, which still applies.
    EXPECT_EQ(priceFor(s.ben), "20.00");
    EXPECT_EQ(priceFor(s.anna), "20.00");
    // Her own 50 leaves 50 of the 100, more than 30, so the price stands.
    EXPECT_EQ(priceFor(s.chloe), "30.00") << "a member without a family counts alone";
}

TEST_F(FeeDiscountTest, SqlEqualsComparesWithABoundValueOrNull)
{
    // In SQL, = NULL is never true, so a null needs its own wording and leaves nothing to bind.
    EXPECT_EQ(Attendance::sqlEquals(QVariant()), " is null");
    EXPECT_EQ(Attendance::sqlEquals("HQ.ct"), "=?");
}
