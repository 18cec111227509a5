// A drag that a test takes over a widget and does not drop must leave it, as the pointer does on
// the desktop: the application keeps a widget that took the entering drag as its drop target,
// and a later test's drop would reach that widget after it is gone.
#pragma once

#include <QApplication>
#include <QDragLeaveEvent>
#include <QWidget>

inline void leaveDrag(QWidget* target)
{
    QDragLeaveEvent leave;
    QApplication::sendEvent(target, &leave);
}
