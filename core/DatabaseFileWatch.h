// The session's file watched while the program runs, whether or not anything is being saved:
// staff put last night's copy in its place, or remove its folder, with the program still open.
// Another program that opens the file may take away the program's locks on it, so that writes
// of others go unseen. Within a few seconds of any of that the connection stops writing, takes its
// journals away from beside the file now at the path, and the user is told once. The watch also
// empties a log that a save could not empty because a reader held it.
#pragma once

#include "platform/db/MovedFile.h"

#include <QString>
#include <chrono>
#include <functional>

namespace Db {
class Connection;
}

namespace DatabaseFileWatch {

// The system tells of a change in the file's folder or of the file itself; the watch looks this
// long after the first such word, once for a burst of them.
inline constexpr std::chrono::milliseconds AfterChange{100};
// The longest between two looks, for what the system does not tell of (a file on a network
// share, a folder above renamed, a reader that has let go of the log).
inline constexpr std::chrono::milliseconds Interval{10000};

// Watches the file of `connection` (the session's) until the session ends; nothing when it is
// watched already.
void start(Db::Connection& connection);

// Who hears that a session's file is watched from now on, or that it or its log may have been
// written, by the program or another (the system told of a change, or the slow look came): for
// what others store in the file, such as a scan server's scans. One listener at a time, an empty
// one for none; it outlives sessions.
enum class Change
{
    Opened,
    Written,
};
void setChangeListener(std::function<void(Change)> listener);

// What the user is told once the path no longer names the file: `now` is what it names.
QString movedNotice(Db::AtPath now);
// What the user is told once the program lost its hold on the file.
QString holdLostNotice();
// Added when the journals of the file replaced (SQLite's name `file`) stayed, as another
// program holds them open.
QString journalsKeptNotice(const QString& file);

// One look now, as the watch takes it: true when the file may no longer be written (the user
// told on the first such look).
bool look(Db::Connection& connection);

// How many looks the watch has taken in this session: for tests.
int looksTaken();

} // namespace DatabaseFileWatch
