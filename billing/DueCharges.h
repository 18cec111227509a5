// Raising the contract charges that have fallen due: each due row of the contract payment
// schedules becomes an order of the contract's payer, booked to the ledger like any sale, all
// rows of a run in one transaction. The end-of-day jobs and the contract signing run it.
#pragma once

namespace Financials {

// Charges every schedule row due before now that is not yet charged, and records today as the
// last run ("Last Sched Pay"). Returns False, doing nothing, while a run is already in progress;
// True otherwise, also when the run failed: it then left nothing written, told the user and
// keeps "Last Sched Pay", so the next run tries again. Rows lacking a fee, a payer or an amount
// are left uncharged and reported once per session; the others are charged.
// The day's run, which reloads every window once after all its jobs, leaves the reload to
// itself (Later).
enum class WindowsReload
{
    Now,
    Later
};
bool postduecharges(WindowsReload reload = WindowsReload::Now);

// A caller that was answered False marks that charges are owed; the run in progress then runs
// once more at its end, so that rows saved meanwhile are charged at once.
void setChargesOwed();
bool chargesOwed();

} // namespace Financials
