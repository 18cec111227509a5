// What SQLite records of its work on the file in the log's index (the -shm every connection in
// WAL mode maps): how many times the index was written (each commit, each start of the log
// again, each rebuild of the index), how far the log was copied into the file, how far a copy
// began, and the log's salts. Every connection of every program copies the log into the file only
// after setting how far the copy began, and holds the index's checkpoint lock meanwhile
// (Db::checkpointRunsElsewhere), so the file changed while none of it did is a write that was not
// SQLite's. The index is read as SQLite maps it in this process: nothing of ours opens it.
#pragma once

#include <QtGlobal>
#include <optional>

struct sqlite3;

namespace Db {

struct Checkpoints
{
    quint32 changes = 0;
    quint32 salt1 = 0;
    quint32 salt2 = 0;
    quint32 copied = 0;    // frames of the log copied into the file
    quint32 attempted = 0; // frames a copy began to copy
    bool operator==(const Checkpoints&) const = default;
};

// The first page of the index of `db`'s main file, as SQLite maps it in this process for as long
// as a connection of the process has the file open; nullptr when `db` is not in WAL mode.
const volatile void* walIndexOf(sqlite3* db);

// What the index holds now; nothing without an index, or while SQLite rewrote its header all the
// time it was read.
std::optional<Checkpoints> checkpointsIn(const volatile void* index);

} // namespace Db
