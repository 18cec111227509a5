// Raising the contract charges that have fallen due: each due row of the contract payment
// schedules becomes an order of the contract's payer, booked to the ledger like any sale, all
// rows of a run in one transaction. The end-of-day jobs and the contract signing run it.
#pragma once

#include <functional>
#include <memory>

class QObject;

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

// The day's run of postduecharges on a thread and a connection of its own (Session::Apart), so
// that the windows go on while a backlog is charged; still all rows in one transaction. What is
// told and reloaded is done on the UI thread once the thread has ended; the windows are left to
// the day's run. A run already in progress, or a database no second connection can share, makes
// it run postduecharges here instead.
class DueChargesApart
{
public:
    // `ended` is called on the UI thread when all is done, never from the constructor; it must
    // not destroy this object then and there. What the run found is told, and the login's
    // settings and accounts brought up to date, only while the login's file is still open and
    // `wanted` (when given) answers true: not while the program closes.
    explicit DueChargesApart(std::function<void()> ended, std::function<bool()> wanted = {});
    // Waits for the thread; what a run that has not ended found is then neither told nor
    // reloaded (it stays committed or rolled back as it was).
    ~DueChargesApart();
    DueChargesApart(const DueChargesApart&) = delete;
    DueChargesApart& operator=(const DueChargesApart&) = delete;

    bool running() const { return m_running; }

private:
    struct Run;
    void start();
    void ranApart();
    void releaseBusy();
    void end();

    std::function<void()> m_ended;
    std::function<bool()> m_wanted;
    std::unique_ptr<QObject> m_context; // queued calls go with it
    std::unique_ptr<Run> m_run;
    bool m_running = true;
};

// A caller that was answered False marks that charges are owed; the run in progress then runs
// once more at its end, so that rows saved meanwhile are charged at once.
void setChargesOwed();
bool chargesOwed();

} // namespace Financials
