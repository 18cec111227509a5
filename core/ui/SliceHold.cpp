#include "core/ui/SliceHold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <utility>
#include <vector>

namespace SliceHold {
namespace {

int holds = 0;

std::vector<std::function<void()>>& waiting()
{
    static std::vector<std::function<void()>> resumes;
    return resumes;
}

void release()
{
    if (--holds > 0)
        return;
    for (const auto& resume : std::exchange(waiting(), {}))
        resume();
}

// One window's hold, released once: when the window has been drawn and made the active one (the
// window manager's activation repaints its focus and selection, and a slice run in between would
// hold that back too), when it hides or goes, or at the bound.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget* window) : QObject(window), m_window(window)
    {
        ++holds;
        window->installEventFilter(this);
        QTimer::singleShot(MaxHoldMs, this, [this] { end(); });
    }
    ~PaintWatch() override { end(false); }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != kSettled)
            return QObject::event(event);
        end();
        return true;
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Hide:
            end();
            break;
        case QEvent::Paint:
            m_painted = true;
            settleWhenDrawnAndActive();
            break;
        case QEvent::WindowActivate:
            m_activated = true;
            settleWhenDrawnAndActive();
            break;
        default:
            break;
        }
        return false;
    }

private:
    static constexpr QEvent::Type kSettled = QEvent::User;

    void settleWhenDrawnAndActive()
    {
        if (m_settling || !m_painted || !(m_activated || m_window->isActiveWindow()))
            return;
        m_settling = true;
        // Behind the paint in hand and any repaint the activation asked for.
        QCoreApplication::postEvent(this, new QEvent(kSettled), Qt::LowEventPriority);
    }

    void end(bool go = true)
    {
        if (m_ended)
            return;
        m_ended = true;
        if (go)
            deleteLater();
        release();
    }

    QWidget* m_window;
    bool m_painted = false;
    bool m_activated = false;
    bool m_settling = false;
    bool m_ended = false;
};

} // namespace

bool held()
{
    return holds > 0;
}

void whenFree(std::function<void()> resume)
{
    if (holds == 0)
        resume();
    else
        waiting().push_back(std::move(resume));
}

void untilPainted(QWidget* window)
{
    if (window)
        new PaintWatch(window);
}

} // namespace SliceHold
