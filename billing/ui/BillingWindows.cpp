#include "billing/ui/BillingWindows.h"

#include "billing/Financials.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/StartupHooks.h"
#include "lists/RowTips.h"

namespace Billing {

void registerWindows()
{
    StartupHooks::hooks().loadsysaccounts = &Financials::loadAndCheckSysAccounts;
    RowTips::setTaxPopup(&Financials::taxPopup);
    Financials::setAccountReloader(&Routines::reloadaccountsfor);
    Financials::setWindowsReloader(&Routines::reloadall);
    Financials::registerLedgerBlock();
}

} // namespace Billing
