// Gives date-entry controls the user's date order and separator.
#pragma once

#include <QString>

class QDateTimeEdit;
class QWidget;

namespace mLocale {

// One date-entry control (single or drop-down).
void applyDateLocale(QDateTimeEdit* control);
// The window's own date controls that its kind names (WindowTraits::dateControls); answers how
// many.
int applyDateLocaleTo(QWidget* window);

} // namespace mLocale
