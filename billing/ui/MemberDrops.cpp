/*
 * Decides whether a drag may hand over a member and takes the member from it. Each check goes
 * through source(), which looks at the program's own drag in progress and not at the dragged data,
 * so the member is read from the source grid's current row while that drag is still going on.
 */
#include "billing/ui/MemberDrops.h"

#include "core/ui/EventGuard.h"
#include "core/ui/WindowKind.h"
#include "lists/DragSource.h"
#include "menus/ui/menusRows.h"
#include "platform/grid/ui/GridView.h"

#include <QDropEvent>
#include <QLabel>
#include <QMimeData>

namespace MemberDrops {

GridView* source()
{
    QObject* from = DragSource::current();
    if (!WindowKinds::traitsOf(from).listsMembers)
        return nullptr;
    return qobject_cast<GridView*>(from);
}

void acceptInto(GridView* list)
{
    // The list is also the connection's context, so the connection ends with it.
    QObject::connect(list, &GridView::dragOver, list,
                     [](const QMimeData*, Qt::DropAction* effect, Qt::MouseButtons,
                        Qt::KeyboardModifiers, double, double, GridView::DragPhase) {
                         *effect = source() ? Qt::CopyAction : Qt::IgnoreAction;
                     });
}

void takePayer(QString& payerKey, QLabel* label)
{
    GridView* from = source();
    if (!from)
        return;
    Grid& grid = from->grid();
    const int row = grid.currentRow();
    // Without a current row the earlier payer and label both stay as they were.
    if (row < 0)
        return;
    payerKey = menus::rowMemberKey(grid, row);
    label->setText(menus::rowMemberName(grid, row));
}

bool filterDrop(QEvent* event, const std::function<void()>& dropped)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (source()) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // A refused drop still returns true, since the event has been dealt with.
        if (!source()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        EventGuard::run(dropped);
        return true;
    }
    default:
        return false;
    }
}

} // namespace MemberDrops
