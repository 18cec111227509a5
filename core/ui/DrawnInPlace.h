// Draws a shown window at once, from inside the work that showed or changed it, running no event:
// any turn of the event loop would also run the posted calls, the timers and the links (scans,
// SIGTERM) inside that work.
#pragma once

class QWidget;

namespace DrawnInPlace {

// Draws `widget`'s window now when it is shown. The window system's word that the window is on
// screen is not read inside the work, so it is taken as shown: a drawing made before the window
// system has put it up is lost, and the next one draws again.
void draw(QWidget* widget);

} // namespace DrawnInPlace
