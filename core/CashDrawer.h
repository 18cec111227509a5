// Opening the till's cash drawer, for windows below the subsystem that drives it: that
// subsystem installs the opener at start-up, and a window offers its drawer button only then.
#pragma once

#include <functional>

namespace CashDrawer {

using Opener = std::function<void()>;

// Installs the opener; an empty one takes it away (tests).
void setOpener(Opener opener);
bool available();
// Opens the drawer, or tells the user why it cannot; does nothing without an opener.
void open();

} // namespace CashDrawer
