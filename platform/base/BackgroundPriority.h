// Work the desk does not wait for (the check of the whole file at the start) runs on threads of
// its own. On a desk of two cores shared with the display, such a thread at the windows' priority
// takes its share while the windows fill, and every wait of the desk grows by it.
#pragma once

namespace BackgroundPriority {

// Lowers the calling thread's priority to the least the system gives without a right (nice 19,
// idle class): it still runs whenever a core is free, so that nothing waiting on it waits for
// ever. Does
// nothing where threads have no priority of their own.
void yieldToTheDesk();

// The calling thread's nice value, for the tests: 0 for a thread left as it started.
int niceOfThisThread();

// Whether the calling thread runs only when nothing else wants its core, for the tests.
bool idleClassThisThread();

} // namespace BackgroundPriority
