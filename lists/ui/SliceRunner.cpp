#include "lists/ui/SliceRunner.h"

#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/SliceHold.h"
#include "platform/base/LogCategories.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace ListCode {
namespace {

// The runners not yet through, and what waits for the last of them.
int runnersLeft = 0;
std::vector<std::function<void()>>& waitingForSlices()
{
    static std::vector<std::function<void()>> waiting;
    return waiting;
}

void runWaiting()
{
    for (const auto& then : std::exchange(waitingForSlices(), {}))
        then();
}

class SliceRunner;

// The runners waiting for their next slice, taken in turn: one slice of one window at each turn
// of the event loop, so that two windows' slices never make one wait.
std::deque<QPointer<SliceRunner>>& queue()
{
    static std::deque<QPointer<SliceRunner>> waiting;
    return waiting;
}
bool turnPending = false;
int holds = 0;
bool waitingForPaint = false;
void nextSlice();
void takeTurn();

// A window just shown draws itself first; the turn is asked again once it has.
bool heldForPaint()
{
    if (!SliceHold::held())
        return false;
    if (!waitingForPaint) {
        waitingForPaint = true;
        SliceHold::whenFree([] {
            waitingForPaint = false;
            takeTurn();
        });
    }
    return true;
}

void takeTurn()
{
    if (holds > 0 || turnPending || queue().empty() || heldForPaint())
        return;
    turnPending = true;
    // A zero wait would be posted beside what the last slice posted (the view taking in its
    // rows) and run with it before any paint or input.
    QTimer::singleShot(1, QCoreApplication::instance(), [] {
        turnPending = false;
        // A hold that came after the turn was asked for keeps it too; its end asks again.
        if (holds > 0 || heldForPaint())
            return;
        nextSlice();
        takeTurn();
    });
}

class SliceRunner : public QObject
{
public:
    SliceRunner(QWidget* window, SlicedReload* sliced) : QObject(window), m_sliced(sliced)
    {
        ++runnersLeft;
    }
    // A runner gone with its window, or through.
    ~SliceRunner() override { end(); }

    bool running() const { return !m_done; }

    void nextTurn()
    {
        queue().push_back(this);
        takeTurn();
    }

    void runOne()
    {
        auto* window = static_cast<QWidget*>(parent());
        bool done = true;
        if (!Routines::isUnloaded(window)) {
            EventGuard::run(lcSavedWindows(), [&] { done = m_sliced->reloadSlice(); });
        }
        if (!done) {
            nextTurn();
            return;
        }
        end();
        deleteLater();
    }

private:
    void end()
    {
        if (m_done)
            return;
        m_done = true;
        if (--runnersLeft == 0)
            runWaiting();
    }

    SlicedReload* m_sliced;
    bool m_done = false;
};

void nextSlice()
{
    while (!queue().empty()) {
        const QPointer<SliceRunner> runner = queue().front();
        queue().pop_front();
        if (runner && runner->running()) {
            runner->runOne();
            return;
        }
    }
}

} // namespace

void runSlices(QWidget* window)
{
    auto* sliced = qobject_cast<SlicedReload*>(window);
    if (!sliced || Routines::isUnloaded(window))
        return;
    (new SliceRunner(window, sliced))->nextTurn();
}

void afterSlices(std::function<void()> then)
{
    waitingForSlices().push_back(std::move(then));
    if (runnersLeft == 0)
        runWaiting();
}

void holdSlices(bool hold)
{
    holds += hold ? 1 : -1;
    takeTurn();
}

void showFillingInSlices(QWidget* window, const std::function<void()>& setUp)
{
    auto* fill = qobject_cast<SlicedFill*>(window);
    {
        if (fill)
            fill->setFillsInSlices(true);
        const auto whole = qScopeGuard([fill] {
            if (fill)
                fill->setFillsInSlices(false);
        });
        setUp();
    }
    window->show();
    if (fill && !slicesRunning(window))
        runSlices(window);
}

bool anySlicesRunning()
{
    return runnersLeft > 0;
}

bool slicesRunning(const QWidget* window)
{
    if (!window)
        return false;
    const QObjectList& children = window->children();
    return std::any_of(children.cbegin(), children.cend(), [](const QObject* child) {
        const auto* runner = dynamic_cast<const SliceRunner*>(child);
        return runner && runner->running();
    });
}

} // namespace ListCode
