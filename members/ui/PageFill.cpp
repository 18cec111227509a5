#include "members/ui/PageFill.h"

#include "core/ui/EventGuard.h"

Q_LOGGING_CATEGORY(lcMembers, "talvora.members")

namespace PageFill {

void skipping(const char* step, const std::function<void()>& work)
{
    EventGuard::runLogged(lcMembers(), QLatin1String(step), work);
}

} // namespace PageFill
