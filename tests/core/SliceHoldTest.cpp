// A window just shown holds the background slices until it has drawn itself and been made the
// active window: work waiting for the hold resumes after both, or once the window hides or goes,
// or at the bound when it is never drawn. Each window holds on its own; nothing waits while none
// holds.
#include "core/ui/SliceHold.h"

#include "tests/support/TalvoraTest.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace {

// A window that notes whether it has been drawn and activated.
class Canvas : public QWidget
{
public:
    bool painted = false;
    bool activated = false;
    bool settled() const { return painted && activated; }

protected:
    void paintEvent(QPaintEvent*) override { painted = true; }
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            activated = true;
        return QWidget::event(event);
    }
};

// The event loop until no window holds the slices, or for `limitMs`.
void untilFree(int limitMs = 2 * SliceHold::MaxHoldMs)
{
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(limitMs);
    while (SliceHold::held() && deadline.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

class SliceHoldTest : public TalvoraTest
{
};

TEST_F(SliceHoldTest, WorkWaitingForAShownWindowResumesOnceItIsDrawnAndActive)
{
    int ranFree = 0;
    SliceHold::whenFree([&] { ++ranFree; });
    EXPECT_EQ(ranFree, 1) << "nothing holds: at once";

    Canvas first;
    Canvas second;
    first.show();
    SliceHold::untilPainted(&first);
    second.show();
    SliceHold::untilPainted(&second);
    ASSERT_TRUE(SliceHold::held());
    bool bothSettledAtResume = false;
    int resumed = 0;
    SliceHold::whenFree([&] {
        ++resumed;
        bothSettledAtResume = first.settled() && second.settled();
    });
    EXPECT_EQ(resumed, 0);
    // Freed by the windows themselves, long before the bound.
    untilFree(SliceHold::MaxHoldMs / 2);
    EXPECT_FALSE(SliceHold::held());
    EXPECT_EQ(resumed, 1);
    EXPECT_TRUE(bothSettledAtResume);
}

TEST_F(SliceHoldTest, AWindowHiddenGoneOrNeverDrawnHoldsNoLonger)
{
    enum class End
    {
        Hidden,
        Gone,
        NeverDrawn
    };
    for (const End end : {End::Hidden, End::Gone, End::NeverDrawn}) {
        SCOPED_TRACE(int(end));
        auto window = std::make_unique<Canvas>();
        if (end != End::NeverDrawn)
            window->show();
        SliceHold::untilPainted(window.get());
        int resumed = 0;
        SliceHold::whenFree([&] { ++resumed; });
        if (end == End::Hidden) {
            window->hide();
            EXPECT_EQ(resumed, 1) << "on hiding, before any paint";
        } else if (end == End::Gone) {
            window.reset();
            EXPECT_EQ(resumed, 1) << "with the window";
        } else {
            untilFree();
            EXPECT_EQ(resumed, 1) << "at the bound";
            EXPECT_FALSE(window->painted);
        }
        EXPECT_FALSE(SliceHold::held());
    }
}

} // namespace
