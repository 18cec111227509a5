// Qt's own queues of the calling thread, reached where no public call reaches them: the events
// posted to the thread's objects and the window system's events, taken out while a handler waits
// and put back at the front, in the order they came, once it has returned. Qt's private headers
// are used here and nowhere else; they hold for the Qt version the program is built with.
#pragma once

#include <QEvent>
#include <functional>
#include <memory>
#include <vector>

class QObject;

class QueuesAside
{
public:
    // Whether an event of `type` for `receiver` (none for the window system's) may be delivered
    // meanwhile; the rest is taken out.
    using Served = std::function<bool(const QObject* receiver, QEvent::Type type)>;

    QueuesAside();
    ~QueuesAside(); // puts back what is still aside
    QueuesAside(const QueuesAside&) = delete;
    QueuesAside& operator=(const QueuesAside&) = delete;

    // Takes the thread's posted events that are not served out of its queue.
    void takePosted(const Served& served);
    // Puts every event taken back at the front of its queue, after those of higher priority,
    // and wakes the thread's loop.
    void putBack();

    // While it lives, the window system's events that reach the program's handlers (the user's
    // input, a window closed from its frame, a window activated, a window's state, the
    // application's state or end) wait in the queues `holder` names for their type, none for
    // delivering them as they come; the others are always delivered. One at a time.
    class WindowEventsAside
    {
    public:
        using Holder = std::function<QueuesAside*(QEvent::Type type)>;
        explicit WindowEventsAside(Holder holder);
        ~WindowEventsAside();
        WindowEventsAside(const WindowEventsAside&) = delete;
        WindowEventsAside& operator=(const WindowEventsAside&) = delete;

    private:
        class Handler;
        std::unique_ptr<Handler> m_handler;
    };

    // How deep the calling thread is now, as Qt counts it for a deferred deletion posted there:
    // its loops and the events being delivered.
    static int depth();

private:
    struct Posted;
    struct WindowEvent;
    std::vector<Posted> m_posted;
    std::vector<std::unique_ptr<WindowEvent>> m_windowEvents;
};
