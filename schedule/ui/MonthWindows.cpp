/*
 * Reloads the loaded month windows from a list of weak pointers taken beforehand, so a window that
 * closes during the walk leaves a null entry, which is skipped.
 */
#include "schedule/ui/MonthWindows.h"

#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"

#include <QPointer>

namespace Attendance {

void refreshMonthWindows(const QWidget* except)
{
    // A window may close while another reloads.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : WindowFactory::loadedOfKind(MonthKind))
        windows << window;
    for (const QPointer<QWidget>& window : windows) {
        if (window && window != except)
            Routines::reloadwindow(window);
    }
}

} // namespace Attendance
