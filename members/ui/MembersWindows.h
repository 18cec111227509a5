// Installs this subsystem's windows into the window factories.
#pragma once

namespace Members {

// The member window (StudentKind) and the member browser (MemberListKind): the member openers, the
// new-member commands, the Windows menu's member entries and the first browser after login work
// from here on.
void registerWindows();
// The custom-field dialog and the field menu's member-record commands.
void registerCustomFields();

} // namespace Members
