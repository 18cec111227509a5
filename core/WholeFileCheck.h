// The check of the whole school file that a start leaves to a thread of its own. The user's saves
// never wait for it; a file it finds damaged is written no more in this session (Db::WriteGate).
// What the program itself writes at the start (the day's run, the location remembered) waits
// here for the pass.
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

// True once the check passed, or when none was started: for the program's own writes.
bool passed();
// Runs `write` once the check has passed (at once when it has, or when none was started),
// on the UI thread; dropped when the file is found damaged or the session ends first.
void whenPassed(std::function<void()> write);

} // namespace WholeFileCheck
