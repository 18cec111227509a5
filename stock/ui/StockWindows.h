// Installs the stock windows into the openers.
#pragma once

namespace Stock {

void registerWindows();

} // namespace Stock
