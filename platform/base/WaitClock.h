// The clock a wait of the program measures by: steady milliseconds, never the time of day.
// Tests fix it and move it, so that a wait ends when the test says rather than when real time
// has passed.
#pragma once

#include <QtGlobal>
#include <functional>

namespace WaitClock {

// Milliseconds since an arbitrary start; only differences mean anything.
qint64 nowMs();

// Waits `ms` on the calling thread, which runs nothing meanwhile. On a fixed clock nothing is
// waited for: what a test set to happen meanwhile happens, and the clock moves on by `ms`.
void sleep(qint64 ms);

// Tests: hold the clock where it is, move it on, or let it run again (which forgets what was to
// happen in a sleep).
void setFixed();
void advance(qint64 ms);
void clearFixed();
bool isFixed();
void setWhileSleeping(std::function<void()> happen);

} // namespace WaitClock
