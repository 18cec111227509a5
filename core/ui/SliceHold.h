// Work done in the background a slice at a time (a list filled in slices, the day's run) waits
// while a window just shown has not yet drawn itself and taken the activation the window manager
// gives it: a slice run in between keeps the new window blank (or its focus undrawn) that much
// longer, and a slice takes tens of milliseconds on a large school.
#pragma once

#include <functional>

class QWidget;

namespace SliceHold {

// The longest a window's showing holds the slices, should it never be drawn or made active
// (minimised, kept from the focus, on no screen).
constexpr int MaxHoldMs = 500;

// Whether a window shown is still waiting for its first paint or its activation.
bool held();
// Runs `resume` once no window holds the slices: now when none does.
void whenFree(std::function<void()> resume);
// Holds the slices from now until `window` (shown or about to be) has painted once and been made
// the active window, is hidden or goes, or MaxHoldMs have passed.
void untilPainted(QWidget* window);

} // namespace SliceHold
