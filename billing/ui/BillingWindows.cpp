/*
 * Hands billing's functions and window factories to the registries of the core and list code, so
 * that those can call billing without including it. Everything is stored as a function pointer or
 * a lambda; until registerWindows() has run, none of these entries is in place.
 */
#include "billing/ui/BillingWindows.h"

#include "billing/Financials.h"
#include "billing/ui/OrderList.h"
#include "billing/ui/dlgcontractconfig.h"
#include "billing/ui/dlgfee.h"
#include "billing/ui/dlgfeemodify.h"
#include "billing/ui/frmAccount.h"
#include "billing/ui/frmContracts.h"
#include "billing/ui/frmFees.h"
#include "billing/ui/frmPayment.h"
#include "core/OrderRows.h"
#include "core/ui/CoverageEditorOpener.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/RowTips.h"

namespace Billing {

void registerWindows()
{
    StartupHooks::hooks().loadsysaccounts = &Financials::loadAndCheckSysAccounts;
    RowTips::setTaxPopup(&Financials::taxPopup);
    Financials::setAccountReloader(&Routines::reloadaccountsfor);
    Financials::setWindowsReloader(&Routines::reloadall);
    Financials::registerLedgerBlock();
    // Each factory makes a new window per call, and none is built during registration. FeeKind
    // opens the single-fee dialog dlgfee, FeesKind the window frmFees; the two names are easily
    // swapped.
    WindowFactory::registerKind(FeeKind, [] { return new dlgfee; });
    WindowFactory::registerKind(FeesKind, [] { return new frmFees; });
    WindowFactory::registerKind(ContractConfigKind, [] { return new dlgcontractconfig; });
    WindowFactory::registerKind(AccountKind, [] { return new frmAccount; });
    Routines::setCoverageEditorOpener(&dlgfeemodify::editContract);
    OrderRows::install({&ListCode::orderlist_init, &ListCode::orderlist_addrow});
    OrderRows::installFillNode(&ListCode::orderlist_fillnode);
    WindowFactory::registerKind(ContractsKind, [] { return new frmContracts; });
    WindowFactory::registerKind(PaymentKind, [] { return new frmPayment; });
}

} // namespace Billing
