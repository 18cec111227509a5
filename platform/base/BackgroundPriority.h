// Work the desk does not wait for (the check of the whole file at the start) runs on threads of
// its own. On a desk of two cores shared with the display, such a thread at the windows' priority
// takes its share while the windows fill, and every wait of the desk grows by it.
#pragma once

namespace BackgroundPriority {

// Lowers the calling thread's priority to nice 19, the least of the ordinary class: it still gets
// its small share of a core kept busy by others, so that it ends and stops when asked. (The idle
// class would give it none while other programs keep the cores busy.) Does nothing where threads
// have no priority of their own.
void yieldToTheDesk();

// The calling thread's nice value, for the tests: 0 for a thread left as it started.
int niceOfThisThread();

// Whether the calling thread runs only when nothing else wants its core (the idle class), for
// the tests.
bool idleClassThisThread();

} // namespace BackgroundPriority
