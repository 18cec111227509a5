// Installs this subsystem's windows into the openers.
#pragma once

namespace Grading {

void registerWindows();

} // namespace Grading
