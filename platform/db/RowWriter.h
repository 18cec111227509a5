// Writes a recordset's changed rows to their base tables: INSERT of the assigned columns only
// (so column defaults apply) read back by rowid, UPDATE of the changed columns by rowid, DELETE
// by rowid, all inside one transaction.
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
    void reread(int source, QVariantList& values);
    QMap<int, QList<int>> columnsBySource(const RecordsetRow& row, bool changedOnly) const;

    Recordset::Data& m_data;
};

// Raised when an UPDATE or DELETE finds its row no longer there.
[[noreturn]] void raiseRowNotFound(const QString& sql);

} // namespace Db
