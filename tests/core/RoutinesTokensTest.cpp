// Splitting "|"-joined texts.
#include "core/RoutinesTokens.h"

#include <gtest/gtest.h>

// Walks each text with repeated nexttoken calls that share one 1-based position, checking the
// token returned and where the position lands after every call.
TEST(RoutinesTokens, NexttokenWalksTheTokens)
{
    struct Case
    {
        QString text;
        int start;
        QStringList tokens;   // successive calls from `start`
        QList<int> positions; // the position after each call
    };
    // The position stops at the length plus one: "a|b" has 3 characters, so a start of 9 gives an
    // empty token and comes back to 4.
    const Case cases[] = {
        {"a|b|", 1, {"a", "b", "", ""}, {3, 5, 5, 5}},
        {"abc", 1, {"abc", ""}, {4, 4}},
        {"", 1, {""}, {1}},
        {"|x", 1, {"", "x"}, {2, 3}},
        {"one|two|three", 5, {"two", "three"}, {9, 14}},
        {"a|b", 9, {""}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        int position = c.start;
        for (int i = 0; i < c.tokens.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Routines::nexttoken(position, c.text), c.tokens[i]);
            EXPECT_EQ(position, c.positions[i]);
        }
    }
}
