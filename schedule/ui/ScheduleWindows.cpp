#include "schedule/ui/ScheduleWindows.h"

#include "core/RatingHook.h"
#include "schedule/ui/RatingRuns.h"

namespace Schedule {

void registerWindows()
{
    RatingHook::install(&updateMemberRatings);
}

} // namespace Schedule
