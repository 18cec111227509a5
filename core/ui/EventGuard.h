// The one guard every event handler that can fail runs in: an error never leaves a Qt event
// handler; an open transaction is rolled back first, then the error is shown and logged.
#pragma once

#include <QString>
#include <functional>

namespace EventGuard {

// Runs `work`; on an exception rolls back the program connection's open transaction, shows
// the error (title "Error") and returns false.
bool run(const std::function<void()>& work);
// The same with the error's text handed to `report` instead of being shown.
bool run(const std::function<void()>& work, const std::function<void(const QString&)>& report);

} // namespace EventGuard
