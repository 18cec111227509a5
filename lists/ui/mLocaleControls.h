// Gives date-entry controls the user's date order and separator.
#pragma once

#include <QString>

class QDateTimeEdit;
class QWidget;

namespace mLocale {

// One date-entry control (single or drop-down).
void applyDateLocale(QDateTimeEdit* control);
// Every date control of a window that takes them, found by name; answers how many.
int applyDateLocaleTo(QWidget* window, const QString& formName);

} // namespace mLocale
