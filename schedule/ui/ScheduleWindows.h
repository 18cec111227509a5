// Installs this subsystem's part in the start-up road.
#pragma once

namespace Schedule {

// From now on the member-change broadcast recomputes a member's rating when given an art, and
// the schedule window opens.
void registerWindows();

} // namespace Schedule
