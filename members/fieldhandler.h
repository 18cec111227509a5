// What the member windows share: the page a member window opens on when none is asked for.
#pragma once

namespace fieldhandler {

// The page last shown in any member window of this login; 1 when a login starts.
int gDefaultTab();
void setDefaultTab(int tab);

} // namespace fieldhandler
