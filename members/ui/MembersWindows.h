// Installs this subsystem's windows into the window factories.
#pragma once

namespace Members {

// The member window "frmStudent": the member openers, the new-member commands and the
// Windows menu's member entries work from here on.
void registerWindows();

} // namespace Members
