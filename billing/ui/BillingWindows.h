// Installs the ledger into the start-up road, the row tips and the charges raised below billing.
#pragma once

namespace Billing {

void registerWindows();

} // namespace Billing
