// A commit that waits long for the disk, shown on the windows' thread. On the thread that
// installs a notice, a commit runs on a thread of its own while that thread waits for it; once
// it has waited `after`, the notice is given the wait and may run the desk's events meanwhile.
// Whatever then uses a connection on that thread first finishes the wait: it waits for the
// commit and settles the connection's own state, so that it finds the save either stored and
// recorded or refused, never half done.
#pragma once

#include <chrono>
#include <functional>

namespace Db::DiskWait {

class Wait
{
public:
    // Whether the commit has ended, well or not.
    virtual bool ended() const = 0;
    // Waits for the commit to end and settles it; afterwards anything may use the connection.
    // Once is enough: later calls return at once.
    virtual void finish() = 0;
    // `wake` is called when the commit ends, on the committing thread (at once when it has).
    virtual void onEnd(std::function<void()> wake) = 0;

protected:
    ~Wait() = default;
};

// Given a commit that has waited long; the wait is finished once it returns, if not before.
using Notice = std::function<void(Wait& wait)>;

// For the calling thread, until it installs none.
void setNotice(Notice notice, std::chrono::milliseconds after);

// Runs `commit` (SQLite's commit of a connection of the calling thread) as above on the thread
// that installed the notice, and in place on any other, or while a wait is shown. `settle` is
// then called once on the calling thread, told whether the commit went through, before anything
// else can use the connection; what the commit raised is raised here afterwards.
void run(const std::function<void()>& commit, const std::function<void(bool committed)>& settle);

// Finishes the calling thread's shown wait, if any: every use of a connection calls it first.
void finishShown();

} // namespace Db::DiskWait
