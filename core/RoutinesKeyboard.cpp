#include "core/RoutinesKeyboard.h"

#include <QGuiApplication>

namespace Routines {

bool shiftdown()
{
    // Asks the window system rather than the last input event, so a key pressed in another
    // window counts too.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

} // namespace Routines
