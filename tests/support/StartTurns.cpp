/*
 * Turns the callback-style start hook into a blocking call with a local event loop.
 */
#include "tests/support/StartTurns.h"

#include "core/ui/StartupHooks.h"

#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace StartTurns {

QWidget* firstMemberList()
{
    QEventLoop loop;
    bool through = false;
    QPointer<QWidget> made;
    StartupHooks::hooks().openFirstMemberList(
        [&](QWidget* list) {
            made = list;
            through = true;
            loop.quit();
        },
        [&] {
            through = true;
            loop.quit();
        });
    // A quit() before exec() has no effect, so a callback that already ran must skip the loop.
    if (!through)
        loop.exec();
    return made;
}

} // namespace StartTurns
