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
    switch (event.type) {
    case QWindowSystemInterfacePrivate::ActivatedWindow:
        return QEvent::WindowActivate;
    case QWindowSystemInterfacePrivate::WindowStateChanged:
        return QEvent::WindowStateChange;
    case QWindowSystemInterfacePrivate::ApplicationStateChanged:
        return QEvent::ApplicationStateChange;
    case QWindowSystemInterfacePrivate::ApplicationTermination:
        return QEvent::Quit;
    default:
        return QEvent::None;
    }
}

std::unique_ptr<WindowSystemEvent> copyOf(const WindowSystemEvent& event)
{
    using P = QWindowSystemInterfacePrivate;
    switch (event.type) {
    case P::ActivatedWindow:
        return std::make_unique<P::ActivatedWindowEvent>(
            static_cast<const P::ActivatedWindowEvent&>(event));
    case P::WindowStateChanged:
        return std::make_unique<P::WindowStateChangedEvent>(
            static_cast<const P::WindowStateChangedEvent&>(event));
    case P::ApplicationStateChanged:
        return std::make_unique<P::ApplicationStateChangedEvent>(
            static_cast<const P::ApplicationStateChangedEvent&>(event));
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
    Handler(QueuesAside& queues, Served served) : m_queues(queues), m_served(std::move(served)) {}

    bool sendEvent(WindowSystemEvent* event) override
    {
        const QEvent::Type becomes = eventOf(*event);
        if (becomes == QEvent::None || m_served(nullptr, becomes))
            return QWindowSystemEventHandler::sendEvent(event);
        m_queues.m_windowEvents.push_back(
            std::make_unique<WindowEvent>(WindowEvent{copyOf(*event)}));
        return true;
    }

private:
    QueuesAside& m_queues;
    Served m_served;
};

QueuesAside::WindowEventsAside::WindowEventsAside(QueuesAside& queues, Served served)
    : m_handler(std::make_unique<Handler>(queues, std::move(served)))
{
    QWindowSystemInterfacePrivate::installWindowSystemEventHandler(m_handler.get());
}

QueuesAside::WindowEventsAside::~WindowEventsAside()
{
    QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(m_handler.get());
}
