// The Shift-key test, fed by key events through the window system as a real keyboard is.
#include "core/RoutinesKeyboard.h"

#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

TEST(RoutinesKeyboard, ShiftdownFollowsTheShiftKey)
{
    QWidget widget;
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QWindow* window = widget.windowHandle();
    ASSERT_NE(window, nullptr);

    EXPECT_FALSE(Routines::shiftdown());
    QTest::keyPress(window, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(Routines::shiftdown());
    QTest::keyRelease(window, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_FALSE(Routines::shiftdown());

    // Another modifier is not Shift.
    QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(Routines::shiftdown());
    QTest::keyRelease(window, Qt::Key_Control, Qt::NoModifier);
}
