// Writes a recordset's changed rows to their base tables: INSERT of the assigned columns only
// (so column defaults apply) read back by rowid, UPDATE of the changed columns by rowid, DELETE
// by rowid, all inside one transaction. An UPDATE or DELETE must find its row live, as a
// one-record write must: a row deleted, stamped deleted or cancelled since it was read is gone;
// and an UPDATE must find each column it writes as it was read, so that a change made meanwhile
// to the same field is refused, not overwritten.
#pragma once

#include "platform/db/RecordsetData.h"

namespace Db {

class RowWriter
{
public:
    explicit RowWriter(Recordset::Data& data) : m_data(data) {}

    // The source a write of the field goes to; raises when the field cannot be written (an
    // expression, a view's column, a lookup table of a join).
    int targetOf(int ordinal) const;
    // The source a delete goes to; raises when there is none, or several (a join).
    int deleteTarget() const;

    // Writes the New, Modified and Deleted rows in order. On success each row holds what the
    // database holds, Unchanged (deleted rows are marked gone); on failure the transaction is
    // rolled back, the rows are left as they were, and the error is raised.
    void write(const std::vector<RowPtr>& rows);

private:
    QVariantList insertRow(const RecordsetRow& row);
    QVariantList updateRow(const RecordsetRow& row);
    void deleteRow(const RecordsetRow& row);
    // The refusal of a write to a row no longer live, naming it as the set names its rows.
    QString goneMessage(const RecordsetRow& row) const;
    QString rowName(const RecordsetRow& row) const;
    // After an update that changed no row: raises RecordChangedError, naming the first field,
    // when the row is still live but one of `columns` no longer holds what was read.
    void raiseIfChanged(const RecordsetRow& row, const RecordsetSource& source,
                        const QList<int>& columns) const;
    void reread(int source, QVariantList& values);
    QMap<int, QList<int>> columnsBySource(const RecordsetRow& row, bool changedOnly) const;

    Recordset::Data& m_data;
};

// Raised for an UPDATE or DELETE of a row that holds no rowid.
[[noreturn]] void raiseRowNotFound(const QString& table);

} // namespace Db
