// The check of the whole school file that a start leaves to a thread of its own, and the hold on
// writes that goes with it: from the moment the file is opened, nothing this program runs writes
// to it (no commit, no switch of its journal, no copy of a journal found beside it) until the
// check has passed. A write meanwhile waits for the check; a file found damaged is written no
// more in this session. What the start itself would write early waits here for the pass.
#pragma once

#include <QString>
#include <functional>

class BackgroundCheck;
namespace Db {
class Connection;
}

namespace WholeFileCheck {

// Holds the session's file at `path` and starts checking it (the whole file's quick check unless
// another job is given); nothing when a check was started in this session already.
void start(const QString& path, std::function<QString(Db::Connection&)> job = {});
// Stops the check and lets the file go, for an opening that failed after start.
void end();
// The session's check, or nullptr before it started and after the session ended.
BackgroundCheck* check();

// True when the file may be written now: the check passed, or nothing holds it.
bool passed();
// Waits until the check has decided (the windows painting meanwhile, see
// Db::WriteGate::setWaiter); true when the file may then be written.
bool waitForWrites();
// Runs `write` once the check has passed (at once when it has, or when nothing holds the file),
// on the UI thread; dropped when the file is found damaged or the session ends first.
void whenPassed(std::function<void()> write);

} // namespace WholeFileCheck
