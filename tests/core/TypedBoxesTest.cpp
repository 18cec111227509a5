// Boxes read through the typed-number module for what a window shows as the text is typed.
#include "core/ui/TypedBoxes.h"

#include "tests/support/TalvoraTest.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class TypedBoxesTest : public TalvoraTest
{
};

// The rule allows 0 to 99 and lets the box be empty. A text the rule refuses gives the same 0 as
// an empty box: "2.6" is neither cut to 2 nor rounded to 3, while the words after "12 members" are
// dropped.
TEST_F(TypedBoxesTest, ACountBoxGivesTheWholeNumberItsRuleReadsAndNoughtForNone)
{
    const struct
    {
        const char* text;
        qint32 count;
    } cases[] = {{"12", 12}, {"12 members", 12}, {"2.6", 0}, {"", 0}, {"abc", 0}};
    QLineEdit box;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        box.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(TypedBoxes::count(&box, TypedNumbers::NumberRule::leadingCount(0, 99, false)),
                  c.count);
    }
}

TEST_F(TypedBoxesTest, ABoxShowsTheNumberItStoresWhenLeftAndKeepsWhatItRefuses)
{
    // The upper bound is 1000, so "1001" is refused for its size, while "1e3" is refused for its
    // exponent although it would equal 1000.
    const auto points = TypedNumbers::NumberRule::decimal(1000);
    const auto days = TypedNumbers::NumberRule::leadingCount(0, 3650, true);
    const struct
    {
        // A reference, so the rules are named locals that outlive the table.
        const TypedNumbers::NumberRule& rule;
        const char* typed;
        const char* kept;
        bool refused;
    } cases[] = {{points, "2.5 points", "2.5", false},
                 {points, "3", "3", false},
                 {points, "none", "none", true},
                 {points, "", "", true},
                 {points, "-1", "-1", true},
                 {points, "1001", "1001", true},
                 {points, "1e3", "1e3", true},
                 {points, "2.5x", "2.5x", true},
                 {days, "12 days", "12", false},
                 {days, "012", "12", false},
                 {days, "7.5", "7.5", true},
                 {days, "1e3", "1e3", true},
                 {days, "", "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit box;
        // The box is new for each case, so the bold of one refusal cannot carry into the next.
        // setText does not emit editingFinished, so the signal is emitted by hand to stand for
        // leaving the box.
        TypedBoxes::keepNumber(&box, c.rule);
        box.setText(QString::fromLatin1(c.typed));
        emit box.editingFinished();
        EXPECT_EQ(box.text(), QString::fromLatin1(c.kept));
        EXPECT_EQ(box.font().bold(), c.refused) << "the bad-amount look";
    }
}

} // namespace
