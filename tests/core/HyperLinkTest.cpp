// The hyperlink label: its colours under the mouse, the hover timer, and which addresses a click
// opens (the desktop's browser is replaced by a recording URL handler).
#include "core/ui/HyperLink.h"

#include "tests/support/UrlCatcher.h"

#include <QCursor>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Joins a HyperLink to a real label and timer in a small window and drives it in two ways: by
// calling its mouse and timer methods directly, and by sending mouse events or moving the pointer.
// The label goes from black to blue under the mouse, to red while pressed and back to blue on
// release; the timer then polls until the pointer has left and turns it black. Opened addresses
// land in the recorder. This list includes schemes that Jump() must refuse, so that wrongly
// opening one would be noticed.
const QStringList kSchemes = {QStringLiteral("http"),   QStringLiteral("https"),
                              QStringLiteral("file"),   QStringLiteral("ftp"),
                              QStringLiteral("mailto"), QStringLiteral("javascript")};

class HyperLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(300, 200);
        // The window is the parent of the label and the timer and deletes them, so the fixture
        // holds plain pointers.
        label = new QLabel(QStringLiteral("Visit us"), &window);
        label->setGeometry(50, 60, 120, 20);
        timer = new QTimer(&window);
        link.init(label, timer, QStringLiteral("https://www.example.com/talvora"));
        window.show();
        // Pointer positions are mapped through the window to the screen, so it has to be on the
        // screen before a test starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QColor color() const { return label->palette().color(QPalette::WindowText); }
    void pointAt(const QPoint& inWindow) { QCursor::setPos(window.mapToGlobal(inWindow)); }
    // geometry() is in the window's coordinates, which is what pointAt() expects; for this label
    // the centre is (109, 69).
    QPoint labelCentre() const { return label->geometry().center(); }

    UrlCatcher recorder{kSchemes};
    QWidget window;
    QLabel* label = nullptr;
    QTimer* timer = nullptr;
    // Declared last and so destroyed first, while the label and timer it was given still exist.
    HyperLink link;
};

TEST_F(HyperLinkTest, InitLeavesTheLabelBlackAndTheTimerOff)
{
    // Started beforehand, so the test shows that init() stops a running timer.
    timer->start(100);
    link.init(label, timer, QStringLiteral("https://www.example.com/"));
    EXPECT_EQ(color(), HyperLink::black());
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(label->font().underline());
}

TEST_F(HyperLinkTest, ColoursFollowMoveDownAndUp)
{
    link.MouseDown(1);
    EXPECT_EQ(color(), HyperLink::black()) << "a press without a move first stays black";

    // The argument tells whether a button is down: 0 for plain hovering, 1 for a move during a
    // press.
    link.MouseMove(0);
    EXPECT_EQ(color(), HyperLink::blue());
    EXPECT_TRUE(label->font().underline());
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 100);

    link.MouseDown(1);
    EXPECT_EQ(color(), HyperLink::red());
    link.MouseMove(1);
    EXPECT_EQ(color(), HyperLink::red()) << "moving while pressed keeps it red";
    link.MouseUp(1);
    EXPECT_EQ(color(), HyperLink::blue());
    // A release without a press before it must leave the hover colour alone.
    link.MouseUp(1);
    EXPECT_EQ(color(), HyperLink::blue());
}

TEST_F(HyperLinkTest, TimerReturnsTheLabelToBlackOnlyOnceThePointerHasLeft)
{
    pointAt(labelCentre());
    link.MouseMove(0);
    link.Timer();
    EXPECT_EQ(color(), HyperLink::blue());
    EXPECT_TRUE(timer->isActive());

    // The edges still count as over the label.
    pointAt(QPoint(label->geometry().left() + label->width(), labelCentre().y()));
    link.Timer();
    EXPECT_EQ(color(), HyperLink::blue());

    // The label covers x from 50 to 169. The point tried above, 50 + 120 = 170, still counts as
    // over it; this one, at 172, does not.
    pointAt(QPoint(label->geometry().left() + label->width() + 2, labelCentre().y()));
    link.Timer();
    EXPECT_EQ(color(), HyperLink::black());
    EXPECT_FALSE(label->font().underline());
    EXPECT_FALSE(timer->isActive());
}

TEST_F(HyperLinkTest, RealTimerNoticesThePointerLeaving)
{
    pointAt(labelCentre());
    link.MouseMove(0);
    pointAt(QPoint(5, 5));
    // Nothing calls Timer() here, so the colour changes only if the timer's own timeout reaches
    // the link. Two seconds leave room for about twenty intervals of 100 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return color() == HyperLink::black(); }, 2000));
    EXPECT_FALSE(timer->isActive());
}

TEST_F(HyperLinkTest, MouseEventsOnTheLabelReachTheLink)
{
    QTest::mouseMove(label, QPoint(10, 10));
    // Lets a move that is still queued arrive before the colour is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(color(), HyperLink::blue());
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(color(), HyperLink::red());
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(color(), HyperLink::blue());
    ASSERT_EQ(recorder.opened.size(), 1) << "the click opens the address";
    EXPECT_EQ(recorder.opened.first(), QUrl(QStringLiteral("https://www.example.com/talvora")));
}

TEST_F(HyperLinkTest, ReleaseOutsideTheLabelIsNoClick)
{
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(10, 10));
    // The position is relative to the label, which is 120 wide, so x = 500 lies far outside it.
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(500, 10));
    EXPECT_TRUE(recorder.opened.isEmpty());
}

TEST_F(HyperLinkTest, JumpOpensOnlyWebAddresses)
{
    const struct
    {
        const char* address;
        bool opened;
    } cases[] = {
        {"http://www.example.com/", true},
        {"HTTPS://www.example.com/a?b=c", true},
        {"file:///etc/passwd", false},
        {"ftp://example.com/x", false},
        {"mailto:someone@example.com", false},
        {"javascript:alert(1)", false},
        {"www.example.com", false},
        {"", false},
        {"http://", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        recorder.opened.clear();
        // init() is repeated on the same link and label, so each round also shows that a new
        // address replaces the previous one.
        link.init(label, timer, QLatin1String(c.address));
        EXPECT_EQ(link.Jump(), c.opened);
        // The return value and the recorder are checked separately, so Jump() cannot report a
        // refusal and open the address all the same.
        EXPECT_EQ(recorder.opened.size(), c.opened ? 1 : 0);
    }
}

} // namespace
