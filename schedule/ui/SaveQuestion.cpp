/*
 * Turns the answer to one question into whether a window may close, and runs the save on Yes
 * alone.
 */
#include "schedule/ui/SaveQuestion.h"

#include "core/Dialogs.h"
#include "core/ui/EventGuard.h"
#include "platform/base/LogCategories.h"

#include <QLoggingCategory>

namespace Schedule {

bool closeAfterAsking(const QString& text, const std::function<void()>& save)
{
    const Dialogs::Button answer =
        Dialogs::ask({QStringLiteral("Save Changes?"), text, Dialogs::Icon::Question,
                      Dialogs::Yes | Dialogs::No | Dialogs::Cancel});
    if (answer == Dialogs::Cancel)
        return false;
    if (answer != Dialogs::Yes)
        return true;
    // A save that throws skips the line setting this, so the window stays open.
    bool saved = false;
    EventGuard::run(lcSchedule(), [&] {
        save();
        saved = true;
    });
    return saved;
}

} // namespace Schedule
