/*
 * A read-only line edit that takes drags from the schedule window alone and passes the dropped
 * class on by a signal. The drop itself stores nothing: key, day and text change together when
 * book or empty is called.
 */
#include "members/ui/IntroSlot.h"

#include "core/ui/EventGuard.h"
#include "core/ui/ListWindows.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"

#include <QDropEvent>
#include <QKeyEvent>

IntroSlot::IntroSlot(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setAcceptDrops(true);
    setText(kEmptyText);
    setToolTip(QStringLiteral("Drag-Drop a class from the planner window."));
}

void IntroSlot::book(const QString& classTimeKey, const QDate& day, const QString& line)
{
    m_key = classTimeKey;
    m_day = day;
    setText(line);
    setToolTip(line);
}

void IntroSlot::empty()
{
    m_key.clear();
    m_day = QDate();
    setText(kEmptyText);
}

bool IntroSlot::fromSchedule()
{
    return WindowKinds::isOn(DragSource::current(), ScheduleKind);
}

void IntroSlot::dragEnterEvent(QDragEnterEvent* event)
{
    if (fromSchedule())
        event->acceptProposedAction();
    else
        event->ignore();
}

void IntroSlot::dragMoveEvent(QDragMoveEvent* event)
{
    if (fromSchedule())
        event->acceptProposedAction();
    else
        event->ignore();
}

void IntroSlot::dropEvent(QDropEvent* event)
{
    if (!fromSchedule()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    EventGuard::run([&] {
        // fromSchedule vouched for a widget on the schedule window.
        auto* source =
            qobject_cast<ClassSource*>(qobject_cast<QWidget*>(DragSource::current())->window());
        QString key;
        QDate day;
        // A window that is no ClassSource, or one that yields no class, ends the drop without a
        // signal.
        if (source && source->extractClassDetails(key, day))
            emit dropped(key, day);
    });
}

void IntroSlot::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        // A read-only line edit does not delete its text on these keys, so they are handled here
        // before the base class sees them.
        empty();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
