// Installs this subsystem's windows into the start-up road.
#pragma once

namespace Grading {

// From now on the openers, the menus and the schedule window open grading event editors and
// grading events windows.
void registerWindows();

} // namespace Grading
