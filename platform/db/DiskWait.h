// A commit that waits long for the disk, shown on the windows' thread. On the thread that
// installs a notice, a commit runs on a thread of its own while that thread waits for it; once
// it has waited `after`, the notice is told (true), and told again (false) when the commit has
// ended. Nothing else runs on the waiting thread meanwhile: the commit's connection is that
// thread's, and no handler may use it half-committed.
#pragma once

#include <chrono>
#include <functional>

namespace Db::DiskWait {

using Notice = std::function<void(bool waiting)>;

// For the calling thread, until it installs none.
void setNotice(Notice notice, std::chrono::milliseconds after);

// Runs `commit` (SQLite's commit of a connection of the calling thread) as above on the thread
// that installed the notice, and in place on any other; what it raises is raised here.
void run(const std::function<void()>& commit);

} // namespace Db::DiskWait
