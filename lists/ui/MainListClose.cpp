/*
 * Settles the exit question first, so a cancelled close leaves the window's size limit and
 * registration untouched.
 */
#include "lists/ui/MainListClose.h"

#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "lists/ui/cLimitWindowSize.h"

#include <QCloseEvent>
#include <QWidget>

namespace ListCode {

bool closeMainList(QWidget& window, QCloseEvent* event, cLimitWindowSize& limit,
                   const QLoggingCategory& category)
{
    int cancel = 0;
    // Spontaneous events come from the window system; a close() call in code gives 1.
    const int unloadMode = event->spontaneous() ? 0 : 1;
    EventGuard::run(category, [&] { Routines::confirmexit(cancel, unloadMode); });
    if (cancel) {
        event->ignore();
        return false;
    }
    if (limit.holdsWindow())
        limit.unSet();
    Routines::markUnloaded(&window);
    // Deferred because the window is still handling this very event.
    window.deleteLater();
    event->accept();
    return true;
}

} // namespace ListCode
