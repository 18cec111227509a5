#include "lists/ui/SliceRunner.h"

#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RefreshListeners.h"
#include "platform/base/LogCategories.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace ListCode {
namespace {

class SliceRunner : public QObject
{
public:
    SliceRunner(QWidget* window, SlicedReload* sliced) : QObject(window), m_sliced(sliced) {}

    bool running() const { return !m_done; }

    void nextTurn()
    {
        // Each slice waits a turn of the event loop, so that the paints and timers due during
        // one run before the next.
        QTimer::singleShot(0, this, [this] { runOne(); });
    }

private:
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
        m_done = true;
        deleteLater();
    }

    SlicedReload* m_sliced;
    bool m_done = false;
};

} // namespace

void runSlices(QWidget* window)
{
    auto* sliced = qobject_cast<SlicedReload*>(window);
    if (!sliced || Routines::isUnloaded(window))
        return;
    (new SliceRunner(window, sliced))->nextTurn();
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
