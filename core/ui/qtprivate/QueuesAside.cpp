#include "core/ui/qtprivate/QueuesAside.h"

#include <QAbstractEventDispatcher>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <private/qobject_p.h>
#include <private/qthread_p.h>
#include <qpa/qwindowsysteminterface_p.h>

using WindowSystemEvent = QWindowSystemInterfacePrivate::WindowSystemEvent;

struct QueuesAside::Posted
{
    QPointer<QObject> alive;
    QObject* receiver;
    QEvent* event;
    int priority;
};

struct QueuesAside::WindowEvent
{
    std::unique_ptr<WindowSystemEvent> event;
};

namespace {

QThreadData* threadDataOf(const QObject* object)
{
    return QObjectPrivate::get(const_cast<QObject*>(object))->threadData.loadRelaxed();
}

// The posted-event list as the plain list it is (Qt hides its insertions, which keep it sorted by
// priority, as the callers here do).
QList<QPostEvent>& entries(QThreadData& data)
{
    return data.postEventList;
}

void wake(QThreadData& data)
{
    if (QAbstractEventDispatcher* dispatcher = data.eventDispatcher.loadRelaxed())
        dispatcher->wakeUp();
}

// The event a window system event becomes for the program's objects, where it reaches their
// handlers rather than only the windows' drawing; None for the others.
QEvent::Type eventOf(const WindowSystemEvent& event)
{
    using P = QWindowSystemInterfacePrivate;
    switch (event.type) {
    case P::ActivatedWindow:
        return QEvent::WindowActivate;
    case P::WindowStateChanged:
        return QEvent::WindowStateChange;
    case P::ApplicationStateChanged:
        return QEvent::ApplicationStateChange;
    case P::ApplicationTermination:
        return QEvent::Quit;
    case P::Close:
        return QEvent::Close;
    case P::Mouse:
        return QEvent::MouseButtonPress;
    case P::Wheel:
        return QEvent::Wheel;
    case P::Key:
        return QEvent::KeyPress;
    case P::Enter:
        return QEvent::Enter;
    case P::Leave:
        return QEvent::Leave;
    case P::ContextMenu:
        return QEvent::ContextMenu;
    case P::Touch:
        return QEvent::TouchBegin;
    default:
        return QEvent::None;
    }
}

template <class Event> std::unique_ptr<WindowSystemEvent> copied(const WindowSystemEvent& event)
{
    return std::make_unique<Event>(static_cast<const Event&>(event));
}

// A copy of one of the events eventOf() names, to be queued again (Qt deletes the one it gave).
std::unique_ptr<WindowSystemEvent> copyOf(const WindowSystemEvent& event)
{
    using P = QWindowSystemInterfacePrivate;
    switch (event.type) {
    case P::ActivatedWindow:
        return copied<P::ActivatedWindowEvent>(event);
    case P::WindowStateChanged:
        return copied<P::WindowStateChangedEvent>(event);
    case P::ApplicationStateChanged:
        return copied<P::ApplicationStateChangedEvent>(event);
    case P::Close:
        return copied<P::CloseEvent>(event);
    case P::Mouse:
        return copied<P::MouseEvent>(event);
    case P::Wheel:
        return copied<P::WheelEvent>(event);
    case P::Key:
        return copied<P::KeyEvent>(event);
    case P::Enter:
        return copied<P::EnterEvent>(event);
    case P::Leave:
        return copied<P::LeaveEvent>(event);
    case P::ContextMenu:
        return copied<P::ContextMenuEvent>(event);
    case P::Touch:
        return copied<P::TouchEvent>(event);
    default:
        return std::make_unique<WindowSystemEvent>(event);
    }
}

} // namespace

QueuesAside::QueuesAside() = default;

QueuesAside::~QueuesAside()
{
    putBack();
}

void QueuesAside::takePosted(const Served& served)
{
    QThreadData* data = QThreadData::get2(QThread::currentThread());
    std::vector<Posted> taken;
    {
        const QMutexLocker lock(&data->postEventList.mutex);
        QList<QPostEvent>& list = entries(*data);
        for (qsizetype i = data->postEventList.startOffset; i < list.size(); ++i) {
            const QPostEvent& entry = list.at(i);
            if (!entry.event || served(entry.receiver, entry.event->type()))
                continue;
            taken.push_back({nullptr, entry.receiver, entry.event, entry.priority});
            // As Qt itself takes an entry out while a delivery may be walking the list.
            const_cast<QPostEvent&>(entry).event = nullptr;
        }
    }
    for (Posted& posted : taken) {
        // The thread's own objects: none goes while this runs.
        posted.alive = posted.receiver;
        m_posted.push_back(std::move(posted));
    }
}

void QueuesAside::putBack()
{
    std::vector<Posted> posted = std::exchange(m_posted, {});
    std::vector<std::unique_ptr<WindowEvent>> windowEvents = std::exchange(m_windowEvents, {});
    QThreadData* here = QThreadData::get2(QThread::currentThread());
    bool postedHere = false;
    // Last first, each before the first entry of its priority or lower: the whole keeps its
    // order, ahead of what was posted since.
    for (auto it = posted.rbegin(); it != posted.rend(); ++it) {
        if (!it->alive) {
            // Its object went meanwhile, which would have taken it out of the queue.
            delete it->event;
            continue;
        }
        QThreadData* data = threadDataOf(it->receiver);
        const QMutexLocker lock(&data->postEventList.mutex);
        QList<QPostEvent>& list = entries(*data);
        qsizetype at = data->postEventList.startOffset;
        if (data != here) {
            at = list.size(); // moved to another thread meanwhile: last there
        } else {
            while (at < list.size() && list.at(at).priority > it->priority)
                ++at;
            if (at < data->postEventList.insertionOffset)
                ++data->postEventList.insertionOffset;
            postedHere = true;
        }
        list.insert(at, QPostEvent(it->receiver, it->event, it->priority));
        data->canWait = false;
        if (data != here)
            wake(*data);
    }
    for (auto it = windowEvents.rbegin(); it != windowEvents.rend(); ++it)
        QWindowSystemInterfacePrivate::windowSystemEventQueue.prepend((*it)->event.release());
    if (postedHere || !windowEvents.empty())
        wake(*here);
}

class QueuesAside::WindowEventsAside::Handler final : public QWindowSystemEventHandler
{
public:
    explicit Handler(Holder holder) : m_holder(std::move(holder)) {}

    bool sendEvent(WindowSystemEvent* event) override
    {
        const QEvent::Type becomes = eventOf(*event);
        QueuesAside* queues = becomes == QEvent::None ? nullptr : m_holder(becomes);
        if (!queues)
            return QWindowSystemEventHandler::sendEvent(event);
        queues->m_windowEvents.push_back(
            std::make_unique<WindowEvent>(WindowEvent{copyOf(*event)}));
        return true;
    }

private:
    Holder m_holder;
};

QueuesAside::WindowEventsAside::WindowEventsAside(Holder holder)
    : m_handler(std::make_unique<Handler>(std::move(holder)))
{
    QWindowSystemInterfacePrivate::installWindowSystemEventHandler(m_handler.get());
}

QueuesAside::WindowEventsAside::~WindowEventsAside()
{
    QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(m_handler.get());
}

int QueuesAside::depth()
{
    const QThreadData* data = QThreadData::get2(QThread::currentThread());
    return data->loopLevel + data->scopeLevel;
}
