// Installs this subsystem's windows into the openers, and its promotion check for the member
// lists.
#pragma once

namespace Grading {

void registerWindows();

} // namespace Grading
