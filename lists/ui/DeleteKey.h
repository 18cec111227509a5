// Whether an event is a press of one of the keys that remove rows from a list: Delete or
// Backspace.
#pragma once

#include <QEvent>
#include <QKeyEvent>

namespace ListCode {

inline bool isDeleteKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Delete || key == Qt::Key_Backspace;
}

} // namespace ListCode
