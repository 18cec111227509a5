// The check of the whole school file that a start leaves to a thread of its own. Nothing waits
// for it, neither the user's saves nor the program's own writes; a file it finds damaged is
// written no more in this session (Db::WriteGate).
#pragma once

#include <QString>
#include <functional>

class BackgroundCheck;
namespace Db {
class Connection;
}

namespace WholeFileCheck {

// Starts checking the session's file at `path` (the whole file's integrity check unless
// another job is given); nothing when a check was started in this session already.
void start(const QString& path, std::function<QString(Db::Connection&)> job = {});
// Stops the check and lets the file go, for an opening that failed after start.
void end();
// The session's check, or nullptr before it started and after the session ended.
BackgroundCheck* check();

} // namespace WholeFileCheck
