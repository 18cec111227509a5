/*
 * Ties the schedule's windows and its one-member rating run to the core, which can then open a
 * window by its kind or start the run without knowing these classes.
 */
#include "schedule/ui/ScheduleWindows.h"

#include "core/RatingHook.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "schedule/ui/RatingRuns.h"
#include "schedule/ui/dlgClassName.h"
#include "schedule/ui/dlgHoliday.h"
#include "schedule/ui/dlgcancelclass.h"
#include "schedule/ui/frmMonth.h"
#include "schedule/ui/frmSched.h"

namespace Schedule {

void registerWindows()
{
    RatingHook::install(&updateMemberRatings);
    WindowFactory::registerKind(ScheduleKind, [] { return new frmSched; });
    // Made without a parent: the editor frees itself when it closes.
    WindowFactory::registerKind(ClassNameKind, [] { return new dlgClassName; });
    WindowFactory::registerKind(MonthKind, [] { return new frmMonth; });
    WindowFactory::registerKind(CancelClassKind, [] { return new dlgcancelclass; });
    WindowFactory::registerKind(HolidayKind, [] { return new dlgHoliday; });
}

} // namespace Schedule
