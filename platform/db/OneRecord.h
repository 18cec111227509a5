// Writing one record by its key: an UPDATE or DELETE whose WHERE names the record must change
// exactly one row. None means the record was deleted or changed elsewhere since the window read
// it; several mean the key is not one record. Either is refused, and nothing is written.
#pragma once

#include <QString>
#include <QVariantList>

namespace Db {

class Connection;

// Runs the Jet statement in its own savepoint (inside the caller's transaction when one is
// open); raises DbError, rolled back, unless it changed exactly one row.
void updateRecord(Connection& conn, const QString& jetSql, const QVariantList& params);

// The message of a one-record update or delete that found no row.
QString recordGoneMessage();

} // namespace Db
