// The settings windows take their place among the program's window kinds.
#pragma once

namespace Settings {

// The options dialog for its kind: Settings > Options... on every window opens it.
void registerWindows();

} // namespace Settings
