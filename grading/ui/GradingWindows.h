// Installs this subsystem's windows into the start-up road.
#pragma once

namespace Grading {

// From now on the openers and the schedule window open grading event editors.
void registerWindows();

} // namespace Grading
