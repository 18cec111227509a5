/*
 * Writes edited, new and deleted rows of a recordset back to their tables. write() runs a batch in
 * one transaction and picks insertRow(), updateRow() or deleteRow() by each row's status. The
 * first two group the assigned fields by source with columnsBySource(), send one statement per
 * source, and read the stored values back with reread(). These steps work on a copy of the row's
 * values, and the rows themselves take the results only after the commit, so a failed batch leaves
 * their pending edits in place. Rows are found by the hidden rowid column of their source.
 */
#include "platform/db/RowWriter.h"

#include "platform/base/LogCategories.h"
#include "platform/db/CachedStatement.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/DbError.h"
#include "platform/db/OneRecord.h"
#include "platform/db/SqlNames.h"
#include "platform/db/Statement.h"
#include "platform/db/ValueText.h"

#include <QMap>

namespace Db {
namespace {

// Whether an assigned value differs from the stored one; text compares with its case, so that
// 'bob' -> 'Bob' is written.
bool sameValue(const QVariant& a, const QVariant& b)
{
    // An invalid QVariant equals only another invalid one, so setting a field to Null or from Null
    // counts as a change.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    const bool aText = a.metaType().id() == QMetaType::QString;
    const bool bText = b.metaType().id() == QMetaType::QString;
    // Text never equals a value of another type: the text '5' and the number 5 differ.
    if (aText || bText)
        return aText && bText && a.toString() == b.toString();
    if (a.metaType().id() == QMetaType::QByteArray || b.metaType().id() == QMetaType::QByteArray)
        return a.metaType() == b.metaType() && a.toByteArray() == b.toByteArray();
    const auto x = valueNumber(a);
    const auto y = valueNumber(b);
    // Values that yield no number count as different, so in doubt the column is written.
    return x && y && *x == *y;
}
} // namespace

void raiseRowNotFound(const QString& table)
{
    throw DbError(QStringLiteral("A row of %1 that was never stored cannot be changed.").arg(table),
                  0, {});
}

int RowWriter::targetOf(int ordinal) const
{
    const FieldInfo& field = m_data.fields.at(ordinal);
    const int s = m_data.fieldSource.value(ordinal, -1);
    // The field must come straight from a column of the source's own table; a computed field has
    // no origin column and is refused.
    if (s >= 0 && m_data.sources[s].writable() && !field.originColumn.isEmpty() &&
        sameName(field.originTable, m_data.sources[s].table))
        return s;
    throw DbError(QStringLiteral("Field '%1' cannot be updated.").arg(field.name), 0, m_data.sql);
}

int RowWriter::deleteTarget() const
{
    int target = -1;
    for (int s = 0; s < m_data.sources.size(); ++s) {
        if (!m_data.sources[s].writable())
            continue;
        // A second writable source makes it ambiguous which table should lose its row, so nothing
        // is deleted.
        if (target >= 0)
            throw DbError(QStringLiteral("A row of a join cannot be deleted."), 0, m_data.sql);
        target = s;
    }
    if (target < 0)
        throw DbError(QStringLiteral("The rows of this recordset cannot be deleted."), 0,
                      m_data.sql);
    return target;
}

QMap<int, QList<int>> RowWriter::columnsBySource(const RecordsetRow& row, bool changedOnly) const
{
    QList<int> dirty(row.dirty().cbegin(), row.dirty().cend());
    // Ascending ordinals make the result independent of the set's order; where two fields share a
    // column, the higher ordinal is the one kept.
    std::sort(dirty.begin(), dirty.end());
    QMap<int, QList<int>> bySource;
    for (int c : dirty) {
        // Ordinals past the fields belong to the hidden rowid columns, which are not written as
        // fields.
        if (c >= m_data.fields.size())
            continue;
        // Tested before targetOf(), so in an update a read-only field assigned its own value is
        // skipped rather than refused.
        if (changedOnly && sameValue(row.value(c), valueAt(row.original(), c)))
            continue;
        QList<int>& columns = bySource[targetOf(c)];
        // A column the select list holds twice is written once, with the last value set.
        const QString origin = m_data.fields.at(c).originColumn;
        columns.removeIf(
            [&](int other) { return sameName(m_data.fields.at(other).originColumn, origin); });
        columns.append(c);
    }
    return bySource;
}

void RowWriter::write(const std::vector<RowPtr>& rows)
{
    if (rows.empty())
        return;
    Connection& conn = *m_data.conn;
    QList<QVariantList> results;
    // The level is kept so that the handler below can tell whether this transaction is still open.
    const int level = conn.beginTrans();
    try {
        for (const RowPtr& row : rows) {
            switch (row->status) {
            case RowStatus::New:
                results.append(insertRow(*row));
                break;
            case RowStatus::Modified:
                results.append(updateRow(*row));
                break;
            case RowStatus::Deleted:
                deleteRow(*row);
                // Each status appends exactly one entry, even where nothing is read back, because
                // results are matched to rows by index after the commit.
                results.append(row->valueList());
                break;
            case RowStatus::Unchanged:
                results.append(row->valueList());
                break;
            }
        }
        conn.commitTrans();
    } catch (...) {
        // If the failure already closed this level, rolling back again would hit an outer
        // transaction.
        if (conn.transactionLevel() >= level) {
            try {
                conn.rollbackTrans();
            } catch (const DbError& e) {
                // The first error is the one worth reporting; this one is only logged.
                qCWarning(lcDb).noquote() << "rolling back the rows failed:" << e.message();
            }
        }
        throw;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        RecordsetRow& row = *rows[i];
        // The written values become the original, against which the next update is compared and
        // conditioned.
        row.setWritten(results[qsizetype(i)]);
        if (row.status == RowStatus::Deleted)
            row.gone = true;
        else
            row.status = RowStatus::Unchanged;
    }
}

QVariantList RowWriter::insertRow(const RecordsetRow& row)
{
    QVariantList values = row.valueList();
    // Unlike an update, an insert takes each assigned field, even one set to Null, so that an
    // explicit Null is sent instead of the column's default.
    QMap<int, QList<int>> bySource = columnsBySource(row, false);
    if (bySource.isEmpty()) {
        // Nothing assigned: a row of defaults, when there is one table to put it in.
        QList<int> writable;
        for (int s = 0; s < m_data.sources.size(); ++s) {
            if (m_data.sources[s].writable())
                writable << s;
        }
        if (writable.size() != 1)
            throw DbError(QStringLiteral("Set at least one field of the new row."), 0, m_data.sql);
        // The empty column list leads to the DEFAULT VALUES form below.
        bySource.insert(writable.first(), {});
    }
    for (auto it = bySource.cbegin(); it != bySource.cend(); ++it) {
        const RecordsetSource& source = m_data.sources[it.key()];
        QStringList names;
        QStringList marks;
        QVariantList params;
        for (int c : it.value()) {
            names << quoteIdentifier(m_data.fields.at(c).originColumn);
            marks << QStringLiteral("?");
            params << values[c];
        }
        const QString sql =
            names.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(source.table))
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoteIdentifier(source.table), names.join(QStringLiteral(", ")),
                           marks.join(QStringLiteral(", ")));
        m_data.conn->execNative(sql, params);
        // Must be set before reread(), which finds the new row by this value; it also lets later
        // updates and deletes find it.
        values[source.rowidColumn] = m_data.conn->lastIdentity();
        reread(it.key(), values);
    }
    return values;
}

QVariantList RowWriter::updateRow(const RecordsetRow& row)
{
    QVariantList values = row.valueList();
    // Empty when the assigned values equal the original ones: the loop then sends no statement and
    // the row still counts as written.
    const QMap<int, QList<int>> bySource = columnsBySource(row, true);
    for (auto it = bySource.cbegin(); it != bySource.cend(); ++it) {
        const RecordsetSource& source = m_data.sources[it.key()];
        QStringList sets;
        QStringList asRead;
        QVariantList params;
        QVariantList readParams;
        for (int c : it.value()) {
            const QString column = quoteIdentifier(m_data.fields.at(c).originColumn);
            // Changing A from 1 to 2 in rowid 7 gives SET A = ? WHERE rowid = ? AND A IS ?, bound
            // as 2, 7, 1. IS rather than = lets a Null that was read match a stored Null.
            sets << column + QStringLiteral(" = ?");
            params << values[c];
            // Each column written still holds what was read: a change made meanwhile to the
            // same field is not overwritten.
            asRead << QStringLiteral(" AND ") + column + QStringLiteral(" IS ?");
            readParams << valueAt(row.original(), c);
        }
        const QVariant rowid = values[source.rowidColumn];
        // Comparing rowid with Null would match no row and be reported as a deleted record, so
        // this case is raised separately.
        if (!rowid.isValid())
            raiseRowNotFound(source.table);
        // The order must follow the marks in the text: new values, rowid, values read.
        params << rowid << readParams;
        try {
            updateLiveRow(*m_data.conn, source.table,
                          QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                              .arg(quoteIdentifier(source.table), sets.join(QStringLiteral(", ")),
                                   asRead.join(QString())),
                          params, goneMessage(row));
        } catch (const RecordGoneError&) {
            // A failed as-read condition also looks like a missing row. This call raises
            // RecordChangedError if a written field differs; if it returns, the record is reported
            // as gone.
            raiseIfChanged(row, source, it.value());
            throw;
        }
        reread(it.key(), values);
    }
    return values;
}

void RowWriter::deleteRow(const RecordsetRow& row)
{
    const RecordsetSource& source = m_data.sources[deleteTarget()];
    const QVariant rowid = row.value(source.rowidColumn);
    if (!rowid.isValid())
        raiseRowNotFound(source.table);
    // The statement has no as-read condition, so a field changed elsewhere does not stop the
    // delete.
    updateLiveRow(
        *m_data.conn, source.table,
        QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(source.table)),
        {rowid}, goneMessage(row));
}

void RowWriter::raiseIfChanged(const RecordsetRow& row, const RecordsetSource& source,
                               const QList<int>& columns) const
{
    // May be empty, in which case the rowid alone selects the row.
    const QString live = liveCondition(*m_data.conn, source.table);
    QStringList names;
    for (int c : columns)
        names << quoteIdentifier(m_data.fields.at(c).originColumn);
    CachedStatement stored(*m_data.conn,
                           QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?%3")
                               .arg(names.join(QStringLiteral(", ")),
                                    quoteIdentifier(source.table),
                                    live.isEmpty() ? QString() : QStringLiteral(" AND ") + live));
    stored->bind(1, valueAt(row.original(), source.rowidColumn));
    if (!stored->step())
        return; // gone, not changed
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const int c = columns.at(i);
        // The select list follows the order of columns, so result i belongs to columns[i]; the
        // first field that differs is the one named.
        if (sameValue(stored->columnValue(int(i)), valueAt(row.original(), c)))
            continue;
        const QString field = m_data.fields.at(c).name;
        EditedRecord record;
        record.what = m_data.recordWhat;
        record.name = rowName(row);
        throw RecordChangedError(recordChangedMessage(record, field), field, {});
    }
}

QString RowWriter::rowName(const RecordsetRow& row) const
{
    if (m_data.recordNameField.isEmpty())
        return {};
    // The original value names the record as it was read, even when the name itself is being
    // edited.
    return valueAt(row.original(), m_data.fields.require(m_data.recordNameField)).toString();
}

QString RowWriter::goneMessage(const RecordsetRow& row) const
{
    EditedRecord record;
    record.what = m_data.recordWhat;
    record.name = rowName(row);
    return recordGoneMessage(record);
}

void RowWriter::reread(int source, QVariantList& values)
{
    const RecordsetSource& s = m_data.sources[source];
    QList<int> columns;
    QStringList names;
    for (int f = 0; f < m_data.fields.size(); ++f) {
        const FieldInfo& field = m_data.fields.at(f);
        // Takes in fields that were not assigned, and both fields of a column selected twice;
        // computed fields keep the value they had.
        if (m_data.fieldSource.value(f) == source && !field.originColumn.isEmpty() &&
            sameName(field.originTable, s.table)) {
            columns << f;
            names << quoteIdentifier(field.originColumn);
        }
    }
    if (columns.isEmpty())
        return;
    // Defaults, the key a trigger fills and the stored types become visible at once.
    CachedStatement stmt(*m_data.conn,
                         QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                             .arg(names.join(QStringLiteral(", ")), quoteIdentifier(s.table)));
    stmt->bind(1, values[s.rowidColumn]);
    // No row under that rowid any more: the values stay as they were sent.
    if (!stmt->step())
        return;
    for (int i = 0; i < columns.size(); ++i)
        values[columns[i]] = stmt->columnValue(i);
}

} // namespace Db
