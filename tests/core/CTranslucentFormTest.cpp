// The fading window: opacity and colour-key modes, switching between them, and the window made
// plain again. Opacity values are what the window asks of the window system, which under the
// offscreen platform (as without a compositor) shows nothing of them.
#include "core/ui/CTranslucentForm.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Left half in the key colour, right half white.
class TwoToneWindow : public QWidget
{
public:
    // At 40 pixels wide each half is 20, so x = 5 falls in the key colour and x = 30 in the white
    // when the mask is probed.
    TwoToneWindow() { resize(40, 20); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(0, 0, 20, 20, Qt::magenta);
        p.fillRect(20, 0, 20, 20, Qt::white);
    }
};

// Turns Qt's opacity of 0.0 to 1.0 back into the 0 to 255 scale of Alpha(). Rounding matters: a
// fraction such as 30/255 may come back slightly under 30, and cutting it off would give 29.
int opacityOf(const QWidget& w)
{
    return qRound(w.windowOpacity() * 255);
}

TEST(CTranslucentFormTest, NewObjectIsOpaqueOpacityMode)
{
    CTranslucentForm form;
    EXPECT_TRUE(form.Supported());
    EXPECT_EQ(form.Mode(), CTranslucentForm::ModeAlpha);
    EXPECT_EQ(form.Alpha(), 255);
    EXPECT_EQ(form.hWnd(), nullptr);
    EXPECT_EQ(form.ColorKey(), QApplication::palette().color(QPalette::Button));

    QWidget window;
    // Starts the window half faded, so that the 255 read after attaching can only come from
    // setHWnd.
    window.setWindowOpacity(0.5);
    form.setHWnd(&window);
    EXPECT_EQ(form.hWnd(), &window);
    EXPECT_EQ(opacityOf(window), 255);
}

TEST(CTranslucentFormTest, FadeStepsReachTheWindow)
{
    QWidget window;
    CTranslucentForm form;
    form.setHWnd(&window);
    form.setMode(CTranslucentForm::ModeAlpha);
    // Eleven steps, 5, 30, 55 and so on, which land exactly on 255, so the fully opaque end is
    // covered as well.
    for (int alpha = 5; alpha <= 255; alpha += 25) {
        SCOPED_TRACE(alpha);
        form.setAlpha(alpha);
        EXPECT_EQ(form.Alpha(), alpha);
        EXPECT_EQ(opacityOf(window), alpha);
    }
}

// Zero opacity is not hiding: the widget stays visible to Qt, and raising the value brings it back
// without another show().
TEST(CTranslucentFormTest, InvisibleAtZeroButStillPresent)
{
    QWidget window;
    window.show();
    CTranslucentForm form;
    form.setHWnd(&window);
    form.setAlpha(0);
    EXPECT_EQ(opacityOf(window), 0);
    EXPECT_TRUE(window.isVisible());
    form.setAlpha(255);
    EXPECT_EQ(opacityOf(window), 255);
}

TEST(CTranslucentFormTest, ColorKeyLeavesOutThePixelsOfThatColour)
{
    TwoToneWindow window;
    CTranslucentForm form;
    form.setHWnd(&window);
    // Fades the window first, so that the 255 expected below shows the colour key taking the place
    // of the opacity instead of adding to it.
    form.setAlpha(100);

    form.setColorKey(Qt::magenta);
    EXPECT_EQ(form.Mode(), CTranslucentForm::ModeColorKey);
    EXPECT_EQ(form.ColorKey(), QColor(Qt::magenta));
    EXPECT_EQ(opacityOf(window), 255);
    EXPECT_FALSE(window.mask().contains(QPoint(5, 10)));
    EXPECT_TRUE(window.mask().contains(QPoint(30, 10)));

    // Back to opacity mode with the new value; the key no longer applies.
    form.setAlpha(80);
    EXPECT_EQ(form.Mode(), CTranslucentForm::ModeAlpha);
    EXPECT_EQ(form.Alpha(), 80);
    EXPECT_EQ(opacityOf(window), 80);
    // An empty region is how Qt reports that a widget has no mask, so the magenta half is shown
    // again.
    EXPECT_TRUE(window.mask().isEmpty());
}

// The value 120 is followed through each change: an unknown mode leaves it in force, ModeNone
// makes the window opaque without forgetting it, and ModeAlpha applies it again.
TEST(CTranslucentFormTest, ModeChanges)
{
    TwoToneWindow window;
    CTranslucentForm form;
    form.setHWnd(&window);
    form.setAlpha(120);

    form.setMode(3);
    EXPECT_EQ(form.Mode(), CTranslucentForm::ModeAlpha) << "mode 3 changes nothing";
    EXPECT_EQ(opacityOf(window), 120);

    form.setMode(CTranslucentForm::ModeNone);
    EXPECT_EQ(form.Mode(), CTranslucentForm::ModeNone);
    EXPECT_EQ(opacityOf(window), 255);

    form.setMode(CTranslucentForm::ModeAlpha);
    EXPECT_EQ(opacityOf(window), 120) << "layered anew with the kept opacity";
}

// With no window attached, setAlpha is ignored, and the object still reports its starting 255.
TEST(CTranslucentFormTest, WithoutAWindowTheOpacityIsNotKept)
{
    CTranslucentForm form;
    form.setAlpha(40);
    EXPECT_EQ(form.Alpha(), 255);
}

TEST(CTranslucentFormTest, OldWindowAndEndedObjectLeaveWindowsPlain)
{
    // Both windows are declared outside the inner block so that they outlive the form, and its
    // destructor's effect on the second can be read afterwards.
    QWidget first;
    QWidget second;
    {
        CTranslucentForm form;
        form.setHWnd(&first);
        form.setAlpha(30);
        form.setHWnd(&second);
        EXPECT_EQ(opacityOf(first), 255);
        // Moving to another window also drops the 30 set for the first; the new one starts opaque.
        EXPECT_EQ(form.Alpha(), 255);
        form.setAlpha(60);
        EXPECT_EQ(opacityOf(second), 60);
    }
    EXPECT_EQ(opacityOf(second), 255);
}

// Here the form outlives its window. Its pointer becomes null, so the later setAlpha(90) touches
// no destroyed widget and is ignored, leaving Alpha() at 30, the last value set while a window was
// attached.
TEST(CTranslucentFormTest, WindowClosedFirstIsForgotten)
{
    CTranslucentForm form;
    {
        QWidget window;
        form.setHWnd(&window);
        form.setAlpha(30);
    }
    EXPECT_EQ(form.hWnd(), nullptr);
    form.setAlpha(90);
    EXPECT_EQ(form.Alpha(), 30);
}

} // namespace
