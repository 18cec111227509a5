// How the start-up road ends when it cannot go on: the message is shown, written to the log and
// to standard error, and the program ends with a failing exit status, never running on unseen.
#pragma once

#include <QString>

namespace StartupFailure {

// Shows `message` under `title` (a critical message), logs it, prints it as one line on
// standard error and marks the program's exit status as failed.
void report(const QString& title, const QString& message);
// 0 until a failure was reported, then 1.
int exitStatus();
// Tests: a new road starts without a failure.
void reset();

} // namespace StartupFailure
