// Writing one record by its key: an UPDATE or DELETE whose WHERE names the record must change
// exactly one live row. None means the record was deleted, cancelled or changed elsewhere since
// the window read it; several mean the key is not one record. Either is refused, and nothing is
// written.
#pragma once

#include "platform/db/DbError.h"

#include <QString>
#include <QVariantList>

namespace Db {

class Connection;

// A save refused because its record was deleted or changed elsewhere since it was shown: no
// fault of the program, so it is told as a warning, and the window shows what is stored now.
class RecordElsewhereError : public DbError
{
public:
    using DbError::DbError;
};

// A one-record update or delete that found no live row: the record is gone or changed
// elsewhere. Callers that can show what is stored now catch it apart from other failures.
class RecordGoneError : public RecordElsewhereError
{
public:
    using RecordElsewhereError::RecordElsewhereError;
};

// Runs the Jet UPDATE or DELETE in its own savepoint (inside the caller's transaction when one
// is open); raises DbError, rolled back, unless it changed exactly one row, and RecordGoneError
// when that row is not there or not live (see liveCondition): a record stamped deleted or
// cancelled is gone, and so is a stamp or a cancel of it done again. `what` names the record in
// the user's words ("location", "tax rate") for the message; without it the message speaks of
// "this record". Every UPDATE or DELETE of one record by its key goes through here or through
// one of the two below: tests/scripts/one_record_check.py lists those that do not.
void updateRecord(Connection& conn, const QString& jetSql, const QVariantList& params,
                  const QString& what = {});

// As updateRecord, for a statement that brings a deleted record back on purpose (an undelete,
// a grade or report added again under its old key): the row may be stamped or live.
void reviveRecord(Connection& conn, const QString& jetSql, const QVariantList& params,
                  const QString& what = {});

// As updateRecord, for the bookkeeping a save does on a record it has itself just stamped
// deleted or cancelled (the taxes of an item it cancelled): the row may be stamped or live.
void updateStampedRecord(Connection& conn, const QString& jetSql, const QVariantList& params,
                         const QString& what = {});

// As updateRecord, for an UPDATE or DELETE in SQLite's own text that ends in a WHERE of one
// comparison naming its row of `table` (the recordset's write path: "... WHERE rowid = ?"): the
// table's live condition is joined to it, and a count other than one is refused the same way,
// with `goneMessage` when no live row changed.
void updateLiveRow(Connection& conn, const QString& table, const QString& nativeSql,
                   const QVariantList& params, const QString& goneMessage);

// The condition a row of the table meets while the record is there, in Jet ("[deleted] is null
// and [cancelled] is null"), empty when the table keeps no such stamp. Read from the file's
// schema: a `deleted` stamp everywhere, a `cancelled` one where it means the record was called
// off (for a class time it is the last lesson, and the class time stays).
QString liveCondition(Connection& conn, const QString& table);

// Whether the record of `key` is in the table and not stamped deleted or cancelled.
bool isLive(Connection& conn, const QString& table, const QString& keyColumn, const QVariant& key);

// The message of a one-record update or delete that found no live row.
QString recordGoneMessage(const QString& what = {});

// Why an editor offers no save once its record was found deleted elsewhere ("member").
QString nothingToSaveTo(const QString& what);

} // namespace Db
