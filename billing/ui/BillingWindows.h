// Installs the ledger into the start-up road, the row tips and the charges raised below billing,
// the price book's and contracts' windows into the window factories, and the order rows into
// the lists below billing that show them.
#pragma once

namespace Billing {

void registerWindows();

} // namespace Billing
