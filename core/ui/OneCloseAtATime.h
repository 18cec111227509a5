// A window asked to close while its own close is still deciding (its question open) stays as it
// is: the window system's close of a window whose close began in code would otherwise take the
// window off the screen while it goes on running, unseen, with nothing left to answer. Once the
// question is answered the window stays or goes by that answer alone. Installed once for the
// whole program, so no window that asks on closing needs a guard of its own.
#pragma once

namespace OneCloseAtATime {

void installForApplication();

} // namespace OneCloseAtATime
