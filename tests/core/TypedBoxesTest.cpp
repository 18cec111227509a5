// Boxes read through the typed-number module for what a window shows as the text is typed.
#include "core/ui/TypedBoxes.h"

#include "tests/support/TalvoraTest.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class TypedBoxesTest : public TalvoraTest
{
};

TEST_F(TypedBoxesTest, ACountBoxGivesTheWholeNumberItsRuleReadsAndNoughtForNone)
{
    const struct
    {
        const char* text;
        qint32 count;
    } cases[] = {{"12", 12}, {"12 members", 12}, {"2.6", 3}, {"", 0}, {"abc", 0}};
    QLineEdit box;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        box.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(TypedBoxes::count(&box, TypedNumbers::NumberRule::rounded(true)), c.count);
    }
}

TEST_F(TypedBoxesTest, ABoxKeptAsItsLeadingNumberShowsThatNumberWhenLeftAndKeepsWhatItRefuses)
{
    const struct
    {
        const char* typed;
        const char* kept;
        bool refused;
    } cases[] = {{"2.5 points", "2.5", false}, {"3", "3", false},
                 {"none", "none", true},       {"", "", true},
                 {"-1", "-1", true},           {"1001", "1001", true},
                 {"1e3", "1000", false}};
    QLineEdit box;
    TypedBoxes::keepLeadingNumber(&box, TypedNumbers::NumberRule::decimal(1000));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        box.setText(QString::fromLatin1(c.typed));
        emit box.editingFinished();
        EXPECT_EQ(box.text(), QString::fromLatin1(c.kept));
        EXPECT_EQ(box.font().bold(), c.refused) << "the bad-amount look";
    }
}

} // namespace
