// Makes the program's export files (".kve") open with it: a freedesktop MIME type and a desktop
// entry in the user's own data folder ($XDG_DATA_HOME), never in a system location.
#pragma once

namespace Routines {

// Writes each file only when it is missing, so a user's own changes survive; failures are
// logged and otherwise ignored, as start-up goes on without the association.
void registerfiletypes();

} // namespace Routines
