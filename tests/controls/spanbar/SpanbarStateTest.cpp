// The bar's stored form: 34 bytes that the class-time editor keeps its settings in.
#include "tests/controls/spanbar/SpanbarFixture.h"

namespace {

// The class-time editor's bar: 2778 x 15584, no merging, one interval, yellow intervals, black
// text and scale on a grey background.
QByteArray editorForm()
{
    // Numbers stand with their lowest byte first: DA0A0000 is the width 2778 and E03C0000 the
    // height 15584. Two one-byte flags follow the fourth number, then four colours, which makes 16
    // + 2 + 16 = 34 bytes.
    return QByteArray::fromHex("00000100"
                               "DA0A0000"
                               "E03C0000"
                               "00000000"
                               "0000"
                               "FFFF8000"
                               "00000000"
                               "D4D0C800"
                               "00000000");
}

} // namespace

TEST_F(SpanbarFixture, TheEditorsFormLoadsAndIsStoredAgainByteForByte)
{
    Spanbar bar(barDay(), clock24NoZero());
    ASSERT_EQ(editorForm().size(), 34);
    ASSERT_TRUE(bar.restoreState(editorForm()));
    EXPECT_FALSE(bar.MergingIsAllowed());
    EXPECT_FALSE(bar.MultiplySelection());
    EXPECT_EQ(bar.IntervalColor(), 0x0080FFFFu);
    EXPECT_EQ(bar.IntervalTextColor(), 0u);
    EXPECT_EQ(bar.BackgroundColor(), 0x00C8D0D4u);
    EXPECT_EQ(bar.ForegroundColor(), 0u);
    // Sizes are stored in hundredths of a millimetre, 2540 to the inch. At 96 dpi this gives 105 x
    // 589 pixels, which turn back into 2778 x 15584 when stored.
    EXPECT_EQ(bar.size(), QSize(qRound(2778 * bar.logicalDpiX() / 2540.0),
                                qRound(15584 * bar.logicalDpiY() / 2540.0)));
    EXPECT_EQ(intervalsOf(bar), QStringList{"08:00-17:00"});
    // Hex text with spaces lets a failure show which byte differs.
    EXPECT_EQ(bar.saveState().toHex(' '), editorForm().toHex(' '));
}

TEST_F(SpanbarFixture, TheStoredFormFollowsTheProperties)
{
    Spanbar bar(barDay(), clock24NoZero());
    // One inch by two at whatever resolution the screen has, so the stored size is the same on
    // each machine.
    bar.resize(bar.logicalDpiX(), bar.logicalDpiY() * 2);
    bar.setMultiplySelection(true);
    bar.setIntervalColor(0x00123456);
    const QByteArray state = bar.saveState();
    ASSERT_EQ(state.size(), 34);
    // One inch by two is 2540 by 5080 hundredths of a millimetre.
    EXPECT_EQ(state.toHex(' '), QByteArray::fromHex("00000100"
                                                    "EC090000"
                                                    "D8130000"
                                                    "00000000"
                                                    "0101"
                                                    "56341200"
                                                    "12000080"
                                                    "0F000080"
                                                    "12000080")
                                    .toHex(' '));
}

TEST_F(SpanbarFixture, AStoredFormOfAnotherVersionOrTooShortChangesNothing)
{
    Spanbar bar(barDay(), clock24NoZero());
    const QByteArray before = bar.saveState();
    QByteArray otherVersion = editorForm();
    // The version's third byte is 1 in the editor's form.
    otherVersion[2] = 2;
    EXPECT_FALSE(bar.restoreState(otherVersion));
    // One byte short, so that all but the last colour could be read: the length has to be checked
    // before anything is taken over.
    EXPECT_FALSE(bar.restoreState(editorForm().left(33)));
    EXPECT_FALSE(bar.restoreState(QByteArray()));
    EXPECT_EQ(bar.saveState(), before);
    // The editor's form switches merging off, so merging still being allowed shows that no part of
    // it was applied.
    EXPECT_TRUE(bar.MergingIsAllowed());
}
