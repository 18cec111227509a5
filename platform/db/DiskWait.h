// A commit that waits long for the disk, told to the thread that waits. On the thread that
// installs a notice, a commit runs on a thread of its own while that thread waits for it, blocked:
// once it has waited `after`, the notice is called on the waiting thread (to set the busy
// pointer) and given the rest of the wait to wait. Nothing else runs on the waiting thread
// meanwhile.
#pragma once

#include <chrono>
#include <functional>

namespace Db::DiskWait {

// Given a commit that has waited long and `awaitEnd`, which waits for the commit to end; the
// notice calls it once, and the wait is over once the notice has returned.
using Notice = std::function<void(const std::function<void()>& awaitEnd)>;

// For the calling thread, until it installs none.
void setNotice(Notice notice, std::chrono::milliseconds after);

// Runs `commit` (SQLite's commit of a connection of the calling thread) as above on the thread
// that installed the notice, and in place on any other. `settle` is then called once on the
// calling thread, told whether the commit went through; what the commit raised is raised here
// afterwards.
void run(const std::function<void()>& commit, const std::function<void(bool committed)>& settle);

} // namespace Db::DiskWait
