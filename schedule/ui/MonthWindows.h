// The open month attendance windows brought up to date after attendance changed.
#pragma once

class QWidget;

namespace Attendance {

// Every open month window but `except` (nullptr: none excluded) reloads its members and
// redraws its grid. Errors of a window reach the caller.
void refreshMonthWindows(const QWidget* except);

} // namespace Attendance
