#include "core/ui/DiskWaitNotice.h"

#include "core/ui/BusyPointer.h"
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
#include <QWidget>
#include <QWindow>

namespace {

// What must not happen under the code that is saving is held until the save is over: a window's
// close (asked again), the program's end (a quit, posted again) and the program's links (their
// notifiers, at rest meanwhile). A change of the active window, a user's doing, waits for the
// commit and then runs.
class HeldWhileCommitting final : public QObject
{
public:
    explicit HeldWhileCommitting(Db::DiskWait::Wait& wait) : m_wait(wait) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Close:
            if (!watched->isWindowType() && !watched->isWidgetType())
                return false;
            if (!m_closes.contains(watched))
                m_closes.append(watched);
            event->ignore();
            return true;
        case QEvent::Quit:
            if (!m_quits.contains(watched))
                m_quits.append(watched);
            return true;
        case QEvent::SockAct:
            if (auto* notifier = qobject_cast<QSocketNotifier*>(watched)) {
                notifier->setEnabled(false);
                m_notifiers.append(notifier);
                return true;
            }
            return false;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::FocusAboutToChange:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::ActivationChange:
            m_wait.finish();
            return false;
        default:
            return false;
        }
    }

    // At the next turn, each as it was asked for.
    void release()
    {
        for (const QPointer<QSocketNotifier>& notifier : std::as_const(m_notifiers))
            if (notifier)
                notifier->setEnabled(true);
        for (const QPointer<QObject>& asked : std::as_const(m_closes)) {
            if (auto* window = qobject_cast<QWindow*>(asked.data()))
                QMetaObject::invokeMethod(
                    window, [window] { window->close(); }, Qt::QueuedConnection);
            else if (auto* widget = qobject_cast<QWidget*>(asked.data()))
                QMetaObject::invokeMethod(
                    widget, [widget] { widget->close(); }, Qt::QueuedConnection);
        }
        for (const QPointer<QObject>& asked : std::as_const(m_quits))
            if (asked)
                QCoreApplication::postEvent(asked.data(), new QEvent(QEvent::Quit));
    }

private:
    Db::DiskWait::Wait& m_wait;
    QList<QPointer<QObject>> m_closes;
    QList<QPointer<QObject>> m_quits;
    QList<QPointer<QSocketNotifier>> m_notifiers;
};

// Runs the desk's events until the commit has ended: the windows drawn and queued work done
// (whatever of it uses the connection waits there for the commit). The user's input and timers
// wait for the next turn, and the rest as above.
void keepLive(Db::DiskWait::Wait& wait)
{
    QCoreApplication* app = QCoreApplication::instance();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!app || !dispatcher)
        return;
    HeldWhileCommitting held(wait);
    app->installEventFilter(&held);
    wait.onEnd([dispatcher] { dispatcher->wakeUp(); });
    while (!wait.ended())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::X11ExcludeTimers |
                                        QEventLoop::WaitForMoreEvents);
    app->removeEventFilter(&held);
    wait.finish();
    held.release();
}

void showWait(Db::DiskWait::Wait& wait)
{
    QElapsedTimer waited;
    waited.start();
    {
        const BusyPointer busy;
        keepLive(wait);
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
}
