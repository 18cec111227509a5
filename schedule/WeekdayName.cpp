/*
 * Hands the number on to Scheduling, so both share one set of texts.
 */
#include "schedule/WeekdayName.h"

#include "recurrence/Scheduling.h"

namespace Attendance {

QString weekdayName(int weekday)
{
    return Scheduling::weekdayName(weekday);
}

} // namespace Attendance
