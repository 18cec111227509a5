// Minimum window sizes, and the counting of set-up and release with its two complaints.
#include "core/RecordingDialogs.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/cLimitWindowSize.h"
#include "platform/base/Twips.h"
#include "tests/support/TalvoraTest.h"

#include <QWidget>

class LimitWindowSizeTest : public TalvoraTest
{
protected:
    // Counts exact title matches. The icon check is an EXPECT, so a message with a wrong icon
    // fails the test but is still counted.
    int messagesTitled(const QString& title)
    {
        int n = 0;
        for (const auto& m : dialogs().messages()) {
            if (m.title == title) {
                EXPECT_EQ(m.icon, Dialogs::Icon::Critical);
                ++n;
            }
        }
        return n;
    }
};

TEST(LimitWindowSize, TwipsToPixels)
{
    // The 416.7 case tells rounding from truncation: 5000 / 12 must give 417, while cutting off
    // the fraction would give 416. The 333.3 case passes either way.
    const std::tuple<double, double, int> cases[] = {
        {5000, 15, 333},                                   // 333.3
        {3000, 15, 200}, {7455, 15, 497}, {5000, 12, 417}, // 416.7 at 120 DPI
        {0, 15, 0},
    };
    for (const auto& [twips, perPixel, pixels] : cases) {
        SCOPED_TRACE(twips);
        EXPECT_EQ(cLimitWindowSize::twipsToPixels(twips, perPixel), pixels);
    }
}

TEST_F(LimitWindowSizeTest, WindowStopsAtItsMinimumAndGrowsFreely)
{
    QWidget window;
    window.resize(600, 400);
    cLimitWindowSize lsize;
    lsize.setup(&window, 333, 200);
    window.show();
    window.resize(100, 50);
    EXPECT_EQ(window.size(), QSize(333, 200));
    window.resize(1000, 900);
    EXPECT_EQ(window.size(), QSize(1000, 900));
    EXPECT_EQ(lsize.usage(), 1);

    lsize.unSet();
    EXPECT_EQ(lsize.usage(), 0);
    // The same request that was held at 333 x 200 above now goes through, so the release really
    // lifted the minimum.
    window.resize(100, 50);
    EXPECT_EQ(window.size(), QSize(100, 50));
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

TEST_F(LimitWindowSizeTest, TheKindsMinimumInTwipsFollowsTheScreen)
{
    QWidget window;
    WindowKinds::mark(&window, SuppliersKind);
    cLimitWindowSize lsize;
    lsize.setupKind(&window);
    // The expected size uses the screen's own factor, so the test holds at other resolutions; at
    // 15 twips per pixel it is 333 x 267.
    EXPECT_EQ(window.minimumSize(),
              QSize(qRound(5000 / Twips::twipsPerPixel()), qRound(4000 / Twips::twipsPerPixel())));
    // Released before lsize ends, since its destructor complains about a window still held.
    lsize.unSet();
}

TEST_F(LimitWindowSizeTest, SecondReleaseComplainsOnce)
{
    QWidget window;
    cLimitWindowSize lsize;
    // Each balanced cycle brings the count back to 0, so reuse must not add up to a complaint.
    for (int cycle = 0; cycle < 2; ++cycle) { // a window loaded twice uses one object
        lsize.setup(&window, 200, 100);
        lsize.unSet();
    }
    EXPECT_EQ(lsize.usage(), 0);
    EXPECT_TRUE(dialogs().messages().isEmpty());

    lsize.setup(&window, 200, 100);
    lsize.unSet();
    // The count goes 1, 0, -1: the extra release is still counted, and it is the one that raises
    // the message.
    lsize.unSet();
    EXPECT_EQ(lsize.usage(), -1);
    ASSERT_EQ(messagesTitled(QStringLiteral("lsize.unset overload")), 1);
    EXPECT_EQ(dialogs().messages().first().text,
              QStringLiteral("lsize.unset called too many times, please notify Corvessa."));
}

TEST_F(LimitWindowSizeTest, ObjectEndingWithAWindowHeldComplainsAndReleasesIt)
{
    QWidget window;
    {
        // The inner block ends lsize while the window lives on, so the destructor finds a window
        // still held.
        cLimitWindowSize lsize;
        lsize.setup(&window, 300, 250);
        EXPECT_EQ(window.minimumSize(), QSize(300, 250));
    }
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("lsize.unset error"));
    EXPECT_EQ(
        dialogs().messages().first().text,
        QStringLiteral("lsize.unset not called on one of your windows, please notify Corvessa."));
    // 0 x 0 is Qt's default minimum, so the destructor released the window as well as complaining.
    EXPECT_EQ(window.minimumSize(), QSize(0, 0));

    // A window gone before its release leaves nothing to touch.
    cLimitWindowSize lsize;
    {
        QWidget shortLived;
        lsize.setup(&shortLived, 10, 10);
    }
    // The widget is already destroyed here, yet the release must still lower the count to 0.
    lsize.unSet();
    EXPECT_EQ(lsize.usage(), 0);
}
