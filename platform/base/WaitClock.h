// The clock a wait of the program measures by: steady milliseconds, never the time of day.
// Tests fix it and move it, so that a wait ends when the test says rather than when real time
// has passed.
#pragma once

#include <QtGlobal>

namespace WaitClock {

// Milliseconds since an arbitrary start; only differences mean anything.
qint64 nowMs();

// Tests: hold the clock where it is, move it on, or let it run again.
void setFixed();
void advance(qint64 ms);
void clearFixed();
bool isFixed();

} // namespace WaitClock
