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
// Whether any window's slices are still running.
bool anySlicesRunning();
// Runs `then` once no window's slices are running: now, when none are.
void afterSlices(std::function<void()> then);
// While held, no slice runs (the runners wait their turn): the start's own steps each make a wait
// of their own, not one with a slice. Holds nest.
void holdSlices(bool hold);
// Opens `window` as the start's restore does: `setUp` chooses what its list shows with none of
// its rows read (a SlicedFill's whole fill only empties it), the window shows, and its rows come a
// slice at each turn of the event loop from the next. A window that fills no list in slices is
// set up and shown as it is. An error of `setUp` passes on, the window not shown.
void showFillingInSlices(QWidget* window, const std::function<void()>& setUp);

} // namespace ListCode
