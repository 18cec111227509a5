// Installs the ledger into the start-up road, the row tips and the charges raised below billing,
// and the price book's and contracts' windows into the window factories.
#pragma once

namespace Billing {

void registerWindows();

} // namespace Billing
