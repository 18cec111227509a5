#include "core/ui/OneCloseAtATime.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QString>
#include <QWindow>

namespace OneCloseAtATime {
namespace {

class CloseFilter : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close || !watched->isWindowType())
            return false;
        auto* window = static_cast<QWindow*>(watched);
        if (window == m_resending) {
            m_resending = nullptr;
            return false;
        }
        if (m_deciding.contains(window)) {
            event->ignore();
            return true;
        }
        // Delivered from here, so that the end of its delivery is known.
        m_deciding << window;
        m_resending = window;
        QCoreApplication::sendEvent(window, event);
        m_resending = nullptr;
        // Compared, never used: the window may have gone with its close.
        m_deciding.removeOne(window);
        return true;
    }

private:
    QList<QWindow*> m_deciding; // their close is being delivered
    QWindow* m_resending = nullptr;
};

} // namespace

void installForApplication()
{
    const QString name = QStringLiteral("oneCloseAtATime");
    if (!qApp || qApp->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new CloseFilter;
    filter->setObjectName(name);
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

} // namespace OneCloseAtATime
