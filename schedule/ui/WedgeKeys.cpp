/*
 * Turns one key press into the single code the wedge buffer takes, with 0 for a press it should
 * not see.
 */
#include "schedule/ui/WedgeKeys.h"

#include <QKeyEvent>

namespace WedgeKeys {

int wedgeCode(const QKeyEvent& key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Delete:
        return 0; // reaches the grid, which takes rows off on its release
    default:
        break;
    }
    // Shift is not filtered out, so the text keeps its case: a gives 97 and A gives 65.
    const QString text = key.text();
    return text.isEmpty() || !text.at(0).isPrint() ? 0 : text.at(0).unicode();
}

} // namespace WedgeKeys
