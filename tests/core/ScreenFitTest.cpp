// Windows kept inside the screen: where a frame goes and how it shrinks, and a window shown with
// a saved position off the screen and a size larger than it.
#include "core/ui/ScreenFit.h"

#include "tests/support/TalvoraTest.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <memory>

namespace {

struct FitCase
{
    const char* what;
    QRect frame;
    QSize minimum;
    QRect expected;
};

const QRect kArea(0, 0, 1280, 720);
const QMargins kFrame(4, 30, 4, 4);

class ScreenFitCases : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(ScreenFitCases, FrameEndsInsideTheArea)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(ScreenFit::fitted(c.frame, c.minimum, kFrame, kArea), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ScreenFitCases,
    ::testing::Values(
        FitCase{"inside stays", {100, 100, 600, 400}, {}, {100, 100, 600, 400}},
        FitCase{"below the screen moves up", {100, 500, 600, 400}, {}, {100, 320, 600, 400}},
        FitCase{"left of the screen moves right", {-300, 10, 600, 400}, {}, {0, 10, 600, 400}},
        FitCase{"on another screen comes back", {3000, 2000, 600, 400}, {}, {680, 320, 600, 400}},
        FitCase{"taller than the screen shrinks", {10, 10, 600, 900}, {}, {10, 0, 600, 720}},
        FitCase{"never below its minimum", {0, 0, 1600, 900}, {1500, 300}, {0, 0, 1508, 720}}));

class ScreenFitTest : public TalvoraTest
{
protected:
    void TearDown() override
    {
        ScreenFit::uninstallForApplication();
        TalvoraTest::TearDown();
    }
};

TEST_F(ScreenFitTest, AWindowShownOffTheScreenComesBackWhole)
{
    ScreenFit::installForApplication();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto window = std::make_unique<QWidget>();
    window->resize(area.width() + 300, area.height() + 200);
    window->move(area.right() + 500, area.bottom() - 20); // as saved on a larger screen
    window->show();
    EXPECT_TRUE(area.contains(window->frameGeometry())) << "frame inside the screen";
    EXPECT_LE(window->width(), area.width());
}

TEST_F(ScreenFitTest, AWindowThatFitsIsLeftWhereItIs)
{
    ScreenFit::installForApplication();
    auto window = std::make_unique<QWidget>();
    window->setGeometry(40, 50, 300, 200);
    window->show();
    EXPECT_EQ(window->geometry(), QRect(40, 50, 300, 200));
}

// A window placed before it is shown (as a saved layout places it) is placed by its frame: it
// stays where it was put when it fits, and one put partly above the screen comes down only as
// far as its frame's top edge.
TEST_F(ScreenFitTest, APlacedWindowKeepsItsFramesPlace)
{
    ScreenFit::installForApplication();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Placed
    {
        const char* what;
        QPoint at;
        QPoint frameAt;
    };
    for (const Placed& c :
         {Placed{"near the top", {40, 1}, {40, 1}}, Placed{"at the corner", {0, 0}, {0, 0}},
          Placed{"partly above", {60, -50}, {60, 0}}}) {
        SCOPED_TRACE(c.what);
        auto window = std::make_unique<QWidget>();
        window->resize(300, 200);
        window->move(area.topLeft() + c.at);
        window->show();
        const QPoint frame = window->frameGeometry().topLeft();
        EXPECT_EQ(frame, area.topLeft() + c.frameAt);
        EXPECT_EQ(window->pos(), frame);
    }
}

} // namespace
