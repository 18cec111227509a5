// The month calendars staff pick a day from, with the mouse or the arrow keys. The calendar's
// own typed entry is turned off: it reads the digits in an order of its own and lands on another
// day, even another era, without a word. A day is typed in a DateBox, which refuses one that
// does not exist.
#pragma once

class QCalendarWidget;

namespace DayCalendar {

void pickOnly(QCalendarWidget* calendar);

} // namespace DayCalendar
