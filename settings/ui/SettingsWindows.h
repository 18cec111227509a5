// The settings windows take their place among the program's window kinds.
#pragma once

namespace Settings {

// The options dialog, the location editor and the location list for their kinds: Settings >
// Options... and Settings > Venues... on every window open them.
void registerWindows();

} // namespace Settings
