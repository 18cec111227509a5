// Installs this subsystem's part in the start-up road.
#pragma once

namespace Schedule {

// From now on the member-change broadcast recomputes a member's rating when given an art, the
// schedule window opens, and the openers and the saved window list open month windows.
void registerWindows();

} // namespace Schedule
