// Weekday names for the attendance and scanner windows, the same texts as the schedule's.
#pragma once

#include <QString>

namespace Attendance {

// "Sunday" for 0 to "Saturday" for 6; empty for anything else.
QString weekdayName(int weekday);

} // namespace Attendance
