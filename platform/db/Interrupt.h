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

// While it lives, a write of this process that waits for a lock ends whatever statement runs on
// `reading`: another program's checkpoint that waits for this long read holds the write lock the
// whole time, so the read gives way and is made again later by its owner.
class GivesWayToWrites
{
public:
    explicit GivesWayToWrites(Connection& reading);
    ~GivesWayToWrites();
    GivesWayToWrites(const GivesWayToWrites&) = delete;
    GivesWayToWrites& operator=(const GivesWayToWrites&) = delete;

private:
    Connection& m_reading;
};

// Called by a write that has waited for a lock: ends the reads that give way to it.
void interruptReadsThatGiveWay();

} // namespace Db
