/*
 * Hands each load step to the event guard under the members log category.
 */
#include "members/ui/PageFill.h"

#include "core/ui/EventGuard.h"
#include "platform/base/LogCategories.h"

namespace PageFill {

void skipping(const char* step, const std::function<void()>& work)
{
    EventGuard::runLogged(lcMembers(), QLatin1String(step), work);
}

} // namespace PageFill
