// Runs a restored window's sliced fill to its end in the background: a slice at each turn of the
// event loop, so that the desk never waits for the whole list.
#pragma once

class QWidget;

namespace ListCode {

// The window's SlicedReload slices, one per turn of the event loop, until one says the list is
// whole. Nothing runs once the window is closed; the runner goes with the window.
void runSlices(QWidget* window);
// Whether the window's slices are still running.
bool slicesRunning(const QWidget* window);

} // namespace ListCode
