// Runs a restored window's sliced fill to its end in the background: a slice at each turn of the
// event loop, so that the desk never waits for the whole list.
#pragma once

#include <functional>

class QWidget;

namespace ListCode {

// The window's SlicedReload slices, one per turn of the event loop, until one says the list is
// whole. Nothing runs once the window is closed; the runner goes with the window.
void runSlices(QWidget* window);
// Whether the window's slices are still running.
bool slicesRunning(const QWidget* window);
// Runs `then` once no window's slices are running: now, when none are.
void afterSlices(std::function<void()> then);
// While held, no slice runs (the runners wait their turn): the start's own steps each make a wait
// of their own, not one with a slice. Holds nest.
void holdSlices(bool hold);

} // namespace ListCode
