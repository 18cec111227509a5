// Ending a statement that runs on a connection from another thread: the one use of a connection
// that may come from a thread other than its own.
#pragma once

namespace Db {

class Connection;
class DbError;

// Ends the statement running on `conn`, if any, with an "interrupted" error.
void interrupt(Connection& conn);
// The error of a statement ended so.
bool isInterrupted(const DbError& error);

} // namespace Db
