// The rules the record pages write and list by: the points a result's text stands for, and
// which records of the member's orders and payments the Transactions page passes over.
#include "core/TypedNumbers.h"
#include "members/CompResults.h"
#include "members/OrderListRepeats.h"

#include <gtest/gtest.h>

TEST(CompResultPoints, TheNumberATextBeginsWithElseZero)
{
    const struct
    {
        const char* text;
        double points;
    } cases[] = {
        {"12 pts", 12}, {"12", 12},   {"  7", 7},     {"3.5 points", 3.5}, {"-2 penalty", -2},
        {".5", 0.5},    {"", 0},      {"first", 0},   {"pts 12", 0},       {"+4", 4},
        {"1e2", 100},   {"12,5", 12}, {"1.2.3", 1.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(TypedNumbers::leadingNumber(QString::fromUtf8(c.text)), c.points);
    }
}

TEST(OrderListRepeats, OnlyTheSameItemOfTheSameKindRightAfterItIsPassedOver)
{
    const QVariant null;
    struct Case
    {
        const char* why;
        QVariant item;
        QVariant kind;
        bool repeats;
    };
    // The record listed last: order item HQ.5, kind 1.
    const OrderListRepeats::Previous last = OrderListRepeats::listed(QStringLiteral("HQ.5"), 1);
    const Case cases[] = {
        {"the same item again, for another art", QStringLiteral("HQ.5"), 1, true},
        {"keys compare without regard to case", QStringLiteral("hq.5"), 1, true},
        {"the same key as a payment", QStringLiteral("HQ.5"), 2, false},
        {"another item", QStringLiteral("HQ.6"), 1, false},
        {"no item, same kind", null, 1, true},
        {"no item, another kind", null, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(OrderListRepeats::repeats(last, c.item, c.kind), c.repeats);
    }
    // Nothing is listed yet: every first record is listed, whatever its item.
    EXPECT_FALSE(OrderListRepeats::repeats({}, QStringLiteral("HQ.5"), 1));
    EXPECT_FALSE(OrderListRepeats::repeats({}, null, 1));
}
