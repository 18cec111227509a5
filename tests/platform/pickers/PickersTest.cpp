// The colour picker and the duration box: stored values in and out, and only the user's changes
// reported.
#include "platform/pickers/ui/ColourPicker.h"
#include "platform/pickers/ui/DurationEdit.h"

#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

// A stored colour is blue, green, red from the high byte down: 0xc8c8ff has red 0xff and green and
// blue 0xc8, which is (255, 200, 200).
TEST(ColourPickerTest, StoredColoursKeepRedInTheLowByte)
{
    EXPECT_EQ(ColourPicker::toColor(0x0000ff), QColor(255, 0, 0));
    EXPECT_EQ(ColourPicker::toColor(0xc8c8ff), QColor(255, 200, 200));
    EXPECT_EQ(ColourPicker::fromColor(QColor(0, 0, 255)), 0xff0000);
    EXPECT_EQ(ColourPicker::fromColor(QColor(255, 200, 200)), 0xc8c8ff);
}

TEST(ColourPickerTest, OnlyAColourTheUserChoosesIsReported)
{
    ColourPicker picker;
    QSignalSpy changes(&picker, &ColourPicker::colourChanged);
    picker.setColour(0x00ff00);
    EXPECT_EQ(picker.colour(), 0x00ff00);
    EXPECT_EQ(changes.count(), 0);

    // The chooser below takes this by reference, so changing it changes what the next click is
    // answered.
    std::optional<QColor> answer = QColor(0, 0, 255);
    QColor offered;
    // Stands in for the colour dialog, which would wait for a user, and notes the colour it was
    // opened with.
    ColourPicker::setChooser([&](const QColor& current, QWidget*) {
        offered = current;
        return answer;
    });
    QTest::mouseClick(&picker, Qt::LeftButton);
    EXPECT_EQ(offered, QColor(0, 255, 0));
    EXPECT_EQ(picker.colour(), 0xff0000);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().first().toInt(), 0xff0000);

    answer.reset(); // cancelled
    QTest::mouseClick(&picker, Qt::LeftButton);
    EXPECT_EQ(picker.colour(), 0xff0000);
    EXPECT_EQ(changes.count(), 1);
    // The chooser is shared by all pickers and refers to locals of this test, so it has to be
    // cleared before they go.
    ColourPicker::setChooser({});
}

TEST(DurationEditTest, TheTotalIsInSecondsAndTypedMinutesAreReported)
{
    DurationEdit edit;
    QSignalSpy changes(&edit, &DurationEdit::totalSecondsChanged);
    // 5400 seconds are 90 minutes, the unit of the box.
    edit.setTotalSeconds(5400);
    EXPECT_EQ(edit.TotalSeconds(), 5400);
    EXPECT_EQ(edit.minutesBox()->value(), 90);
    EXPECT_EQ(changes.count(), 0) << "set by the program";

    // Setting the inner box takes the path of a user's change, unlike setTotalSeconds(), and so is
    // reported: 45 * 60 = 2700.
    edit.minutesBox()->setValue(45);
    EXPECT_EQ(edit.TotalSeconds(), 2700);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().first().toInt(), 2700);

    // A negative total is held at 0.
    edit.setTotalSeconds(-5);
    EXPECT_EQ(edit.TotalSeconds(), 0);
}
