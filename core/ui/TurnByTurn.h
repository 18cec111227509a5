// Start-up work the desk answers between: one step at each turn of the event loop, so that no
// step waits for another and nothing of the program runs inside a step.
#pragma once

#include <functional>

namespace TurnByTurn {

// Calls `step` once at each turn of the event loop until it returns false or fails (the failure
// shown and logged), then `finished`. A step waits while a box, menu or drag waits for its answer:
// it would run inside that box's loop, or show a window under the open menu. Once the school's file
// is closed, or the closing has begun, no step runs again and `abandoned` is called instead of
// `finished`. Each is called from the event loop, never from inside run().
void run(std::function<bool()> step, std::function<void()> finished,
         std::function<void()> abandoned);

// Whether a step is running now on this thread.
bool inStep();

} // namespace TurnByTurn
