#include "core/ui/DiskWaitNotice.h"

#include "core/ui/BusyPointer.h"
#include "core/ui/qtprivate/QueuesAside.h"
#include "platform/base/LogCategories.h"
#include "platform/db/DiskWait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QLoggingCategory>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// How often the desk is looked at while the commit runs: its drawing and the window manager's
// pings wait at most that long.
constexpr std::chrono::milliseconds kTurn{10};

bool isReturnWatch(const QObject* object);

// The one rule of what runs while a handler waits for the disk, for the posted events: the
// windows' drawing and the handler's own return watch. Everything else (closes, quits, queued
// calls, whatever opens a loop) waits until the handler has returned, then runs as asked; so do
// timers and the user's input (the flags of each look at the desk, and the watch below).
bool servedWhileWaiting(const QObject* receiver, QEvent::Type type)
{
    switch (type) {
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::LayoutRequest:
    case QEvent::Polish:
    case QEvent::PolishRequest:
        return true;
    case QEvent::DeferredDelete:
        return receiver && isReturnWatch(receiver);
    default:
        return false;
    }
}

// What one wait took from the desk, given back once the handler that waited has returned to the
// loop that called it: Qt delivers the watch's deferred deletion, posted from inside the handler,
// only then (and never inside a loop or a wait the handler runs later). Until then the user's
// input and the window system's other events that reach the program's handlers wait too, unless
// the handler opens a loop of its own (a box it asks).
class ReturnWatch final : public QObject
{
public:
    ReturnWatch()
        : m_loopLevel(QThread::currentThread()->loopLevel()),
          // Counted as Qt counts it for the deletion posted below.
          m_level(QueuesAside::depth() == m_loopLevel && m_loopLevel > 0 ? m_loopLevel + 1
                                                                         : QueuesAside::depth())
    {
        if (watches().isEmpty())
            windowEvents() = std::make_unique<QueuesAside::WindowEventsAside>(&holderFor);
        watches().append(this);
        deleteLater();
        // The deletion waits for the thread's next pass over its queue: nothing may be posted
        // after the handler returns.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                if (QueuesAside::depth() < m_level)
                    QCoreApplication::sendPostedEvents(this, QEvent::DeferredDelete);
            });
    }
    ~ReturnWatch() override
    {
        watches().removeOne(this);
        if (watches().isEmpty())
            windowEvents().reset();
        giveBack();
    }
    ReturnWatch(const ReturnWatch&) = delete;
    ReturnWatch& operator=(const ReturnWatch&) = delete;

    static QList<ReturnWatch*>& watches()
    {
        static QList<ReturnWatch*> all;
        return all;
    }

    QueuesAside& queues() { return m_queues; }

    void holdClose(QObject* window)
    {
        if (!m_closes.contains(window))
            m_closes.append(window);
    }
    void holdQuit(QObject* receiver)
    {
        if (!m_quits.contains(receiver))
            m_quits.append(receiver);
    }
    void holdLink(QSocketNotifier* notifier)
    {
        notifier->setEnabled(false);
        m_links.append(notifier);
    }

    // Each as it was asked, in the order asked: the links listen again, the posted events go
    // back to the front of the queue, and the closes and quits held are asked again after them.
    void giveBack()
    {
        for (const QPointer<QSocketNotifier>& link : std::exchange(m_links, {}))
            if (link)
                link->setEnabled(true);
        m_queues.putBack();
        for (const QPointer<QObject>& asked : std::exchange(m_closes, {})) {
            if (auto* window = qobject_cast<QWindow*>(asked.data()))
                QMetaObject::invokeMethod(
                    window, [window] { window->close(); }, Qt::QueuedConnection);
            else if (auto* widget = qobject_cast<QWidget*>(asked.data()))
                QMetaObject::invokeMethod(
                    widget, [widget] { widget->close(); }, Qt::QueuedConnection);
        }
        for (const QPointer<QObject>& asked : std::exchange(m_quits, {}))
            if (asked)
                QCoreApplication::postEvent(asked.data(), new QEvent(QEvent::Quit));
    }

private:
    static std::unique_ptr<QueuesAside::WindowEventsAside>& windowEvents()
    {
        static std::unique_ptr<QueuesAside::WindowEventsAside> aside;
        return aside;
    }

    // The innermost handler still running at the loop it was called from holds the window
    // system's events that would reach the program.
    static QueuesAside* holderFor(QEvent::Type)
    {
        const int loopLevel = QThread::currentThread()->loopLevel();
        const int depth = QueuesAside::depth();
        for (auto it = watches().crbegin(); it != watches().crend(); ++it)
            if ((*it)->m_loopLevel == loopLevel && depth >= (*it)->m_level)
                return &(*it)->m_queues;
        return nullptr;
    }

    const int m_loopLevel;
    const int m_level;
    QueuesAside m_queues;
    QList<QPointer<QObject>> m_closes;
    QList<QPointer<QObject>> m_quits;
    QList<QPointer<QSocketNotifier>> m_links;
};

bool isReturnWatch(const QObject* object)
{
    return ReturnWatch::watches().contains(object);
}

// What is delivered anyway while the desk is looked at: a close asked from code, the program's
// end asked of the application, and the program's links (their notifiers) are held by the watch.
// A queued call that was posted from another thread in the instant between the queue's look and
// its delivery is the one thing that cannot wait: the commit ends first.
class HeldWhileWaiting final : public QObject
{
public:
    HeldWhileWaiting(Db::DiskWait::Wait& wait, ReturnWatch& watch) : m_wait(wait), m_watch(watch) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Close:
            if (!watched->isWindowType() && !watched->isWidgetType())
                return false;
            m_watch.holdClose(watched);
            event->ignore();
            return true;
        case QEvent::Quit:
            m_watch.holdQuit(watched);
            return true;
        case QEvent::SockAct:
            if (auto* notifier = qobject_cast<QSocketNotifier*>(watched)) {
                m_watch.holdLink(notifier);
                return true;
            }
            return false;
        case QEvent::MetaCall:
            qCWarning(lcDb) << "a queued call came in while a save waited; it runs once the "
                               "save is stored";
            m_wait.finish();
            return false;
        default:
            return false;
        }
    }

private:
    Db::DiskWait::Wait& m_wait;
    ReturnWatch& m_watch;
};

// Set by the committing thread when the commit ends.
struct Ended
{
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;

    void set()
    {
        {
            const std::lock_guard lock(mutex);
            ended = true;
        }
        changed.notify_all();
    }
    void waitFor(std::chrono::milliseconds span)
    {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, span, [this] { return ended; });
    }
};

// Looks at the desk every turn until the commit has ended: the windows are drawn and the window
// manager answered, and nothing else runs.
void keepLive(Db::DiskWait::Wait& wait, ReturnWatch& watch)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    auto ended = std::make_shared<Ended>();
    wait.onEnd([ended] { ended->set(); });
    HeldWhileWaiting held(wait, watch);
    app->installEventFilter(&held);
    while (!wait.ended()) {
        watch.queues().takePosted(&servedWhileWaiting);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::X11ExcludeTimers);
        ended->waitFor(kTurn);
    }
    // Posted by the drawing of the last turn.
    watch.queues().takePosted(&servedWhileWaiting);
    app->removeEventFilter(&held);
}

void showWait(Db::DiskWait::Wait& wait)
{
    QElapsedTimer waited;
    waited.start();
    {
        const BusyPointer busy;
        // Made on the handler's stack: it goes once the handler has returned.
        keepLive(wait, *new ReturnWatch);
        wait.finish();
    }
    qCInfo(lcDb) << "a save waited" << waited.elapsed() + DiskWaitNotice::After.count()
                 << "ms for the disk";
}

} // namespace

DiskWaitNotice::DiskWaitNotice()
{
    Db::DiskWait::setNotice(&showWait, After);
}

DiskWaitNotice::~DiskWaitNotice()
{
    Db::DiskWait::setNotice({}, {});
    // A handler that never went back to its loop (the program's end): what it held goes back.
    for (ReturnWatch* watch : QList<ReturnWatch*>(ReturnWatch::watches()))
        delete watch;
}
