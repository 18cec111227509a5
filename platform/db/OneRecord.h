// Writing one record by its key: an UPDATE or DELETE whose WHERE names the record must change
// exactly one row. None means the record was deleted or changed elsewhere since the window read
// it; several mean the key is not one record. Either is refused, and nothing is written.
#pragma once

#include "platform/db/DbError.h"

#include <QString>
#include <QVariantList>

namespace Db {

class Connection;

// A one-record update or delete that found no row: the record is gone or changed elsewhere.
// Callers that can show what is stored now catch it apart from other failures.
class RecordGoneError : public DbError
{
public:
    using DbError::DbError;
};

// Runs the Jet UPDATE or DELETE in its own savepoint (inside the caller's transaction when one
// is open); raises DbError, rolled back, unless it changed exactly one row. `what` names the
// record in the user's words ("location", "tax rate") for the message; without it the message
// speaks of "this record". Every UPDATE or DELETE of one record by its key goes through here:
// tests/scripts/one_record_check.py lists those that do not.
void updateRecord(Connection& conn, const QString& jetSql, const QVariantList& params,
                  const QString& what = {});

// The message of a one-record update or delete that found no row.
QString recordGoneMessage(const QString& what = {});

} // namespace Db
