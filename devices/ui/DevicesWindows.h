// Installs this subsystem's windows into the start-up road.
#pragma once

namespace Devices {

void registerWindows();

} // namespace Devices
