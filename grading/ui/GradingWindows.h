// Installs this subsystem's windows into the openers, and its promotion check for the member
// lists.
#pragma once

namespace Grading {

// From now on the openers, the menus and the schedule window open grading event editors,
// grading events windows and the art editor.
void registerWindows();

} // namespace Grading
