// The look a school database gets before the program writes anything to it: its pages read back
// whole, it holds every table and column this program's schema declares, and it has the system
// variables that new record keys are made from. A file that fails is refused as it is, so that a
// copy made before the damage can still be restored over it.
#pragma once

#include <QString>
#include <QStringList>

namespace Db {
class Connection;
}

namespace DatabaseCheck {

// Raises talvora::Error, with a message naming the file and what is wrong in it, unless the
// database at `path` passes every check. Opens the file only to read it.
void require(const QString& path);
// The part of that a start cannot do without, before its first window: the tables the start
// reads and writes checked page by page, the schema and the system variables. The rest of the
// file is left to a check of the whole file once the program is in use (BackgroundCheck).
void requireForStart(const QString& path);
// The same for the damage alone: where a first read of the file met some, and the user should
// learn where it lies.
void requireWhole(const QString& path);

// The parts of the check, on a connection that reads the file; each gives what it found wrong,
// in words for the user, and nothing when all is well.
// The damage PRAGMA integrity_check finds (every page read, every index compared with the rows
// of its table), and the tables it lies in.
QString damage(Db::Connection& look);
// The pages of the tables a start reads and writes before its first window alone (PRAGMA
// quick_check: the start waits for it).
QString startDamage(Db::Connection& look);
// Those tables.
const QStringList& startTables();
// "the table [ledger]", "the column [dojang] of the table [members]".
QStringList schemaGaps(Db::Connection& look);
// The system variables whose loss would change the keys of new records, missing or empty.
QStringList missingVariables(Db::Connection& look);

} // namespace DatabaseCheck
