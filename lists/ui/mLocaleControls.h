// Gives date-entry controls and date calendars the user's date order and separator.
#pragma once

#include <QString>

class DateBox;
class DateCalendar;
class DatePicker;
class QDateTimeEdit;
class QWidget;

namespace mLocale {

// One date-entry control (single or drop-down).
void applyDateLocale(QDateTimeEdit* control);
void applyDateLocale(DatePicker* control);
void applyDateLocale(DateBox* control);
void applyDateLocale(DateCalendar* control);
// The window's own date controls and calendars that its kind names
// (WindowTraits::dateControls); answers how many.
int applyDateLocaleTo(QWidget* window);

} // namespace mLocale
