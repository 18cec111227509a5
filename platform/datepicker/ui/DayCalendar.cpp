/*
 * Makes a calendar pick-only by disabling its typed date entry.
 */
#include "platform/datepicker/ui/DayCalendar.h"

#include <QCalendarWidget>

namespace DayCalendar {

void pickOnly(QCalendarWidget* calendar)
{
    // A null calendar is ignored.
    if (calendar)
        calendar->setDateEditEnabled(false);
}

} // namespace DayCalendar
