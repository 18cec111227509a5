// The state of the keyboard's modifier keys, read at the moment of asking.
#pragma once

namespace Routines {

// Whether a Shift key is held down now.
bool shiftdown();

} // namespace Routines
