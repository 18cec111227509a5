// Points of a list's cells, for driving a list with mouse and drag events in tests.
#pragma once

#include "platform/base/Twips.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace GridPoints {

// The centre of a cell in the list's viewport coordinates.
inline QPoint viewportPoint(GridView& view, int row, int column)
{
    view.grid().flushView();
    const QModelIndex index = view.grid().itemModel()->indexOfRow(row, column);
    return view.visualRect(index).center();
}

// Twips of the list's own coordinates, as its mouse and drag events give them.
inline QPointF twipsOf(GridView& view, const QPoint& viewportPoint)
{
    const QPoint own = view.viewport()->mapTo(&view, viewportPoint);
    return QPointF(Twips::fromPixels(own.x()), Twips::fromPixels(own.y()));
}

inline QPointF twips(GridView& view, int row, int column)
{
    return twipsOf(view, viewportPoint(view, row, column));
}

inline void mouse(GridView& view, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
                  Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(view.viewport(), &event);
}

// The tip the list shows on hovering over a cell, empty for none. The tip is closed at once
// after, so the next hover starts with none.
inline QString tipOver(GridView& view, int row, int column)
{
    const QPoint at = viewportPoint(view, row, column);
    QHelpEvent hover(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &hover);
    const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
    QList<QWidget*> tips;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel"))
            tips << w;
    qDeleteAll(tips);
    return tip;
}

} // namespace GridPoints
