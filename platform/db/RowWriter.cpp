#include "platform/db/RowWriter.h"

#include "platform/base/LogCategories.h"
#include "platform/db/CachedStatement.h"
#include "platform/db/DbError.h"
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
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    const bool aText = a.metaType().id() == QMetaType::QString;
    const bool bText = b.metaType().id() == QMetaType::QString;
    if (aText || bText)
        return aText && bText && a.toString() == b.toString();
    if (a.metaType().id() == QMetaType::QByteArray || b.metaType().id() == QMetaType::QByteArray)
        return a.metaType() == b.metaType() && a.toByteArray() == b.toByteArray();
    const auto x = valueNumber(a);
    const auto y = valueNumber(b);
    return x && y && *x == *y;
}
} // namespace

void raiseRowNotFound(const QString& sql)
{
    throw DbError(QStringLiteral("The row was changed or removed since it was read, so it is not "
                                 "saved. Read the rows again and repeat the change."),
                  0, sql);
}

int RowWriter::targetOf(int ordinal) const
{
    const FieldInfo& field = m_data.fields.at(ordinal);
    const int s = m_data.fieldSource.value(ordinal, -1);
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
    std::sort(dirty.begin(), dirty.end());
    QMap<int, QList<int>> bySource;
    for (int c : dirty) {
        if (c >= m_data.fields.size())
            continue;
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
                results.append(row->valueList());
                break;
            case RowStatus::Unchanged:
                results.append(row->valueList());
                break;
            }
        }
        conn.commitTrans();
    } catch (...) {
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
        values[source.rowidColumn] = m_data.conn->lastIdentity();
        reread(it.key(), values);
    }
    return values;
}

QVariantList RowWriter::updateRow(const RecordsetRow& row)
{
    QVariantList values = row.valueList();
    const QMap<int, QList<int>> bySource = columnsBySource(row, true);
    for (auto it = bySource.cbegin(); it != bySource.cend(); ++it) {
        const RecordsetSource& source = m_data.sources[it.key()];
        QStringList sets;
        QVariantList params;
        for (int c : it.value()) {
            sets << quoteIdentifier(m_data.fields.at(c).originColumn) + QStringLiteral(" = ?");
            params << values[c];
        }
        const QString sql =
            QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                .arg(quoteIdentifier(source.table), sets.join(QStringLiteral(", ")));
        const QVariant rowid = values[source.rowidColumn];
        if (!rowid.isValid())
            raiseRowNotFound(sql);
        params << rowid;
        if (m_data.conn->execNative(sql, params) == 0)
            raiseRowNotFound(sql);
        reread(it.key(), values);
    }
    return values;
}

void RowWriter::deleteRow(const RecordsetRow& row)
{
    const RecordsetSource& source = m_data.sources[deleteTarget()];
    const QString sql =
        QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(source.table));
    const QVariant rowid = row.value(source.rowidColumn);
    if (!rowid.isValid() || m_data.conn->execNative(sql, {rowid}) == 0)
        raiseRowNotFound(sql);
}

void RowWriter::reread(int source, QVariantList& values)
{
    const RecordsetSource& s = m_data.sources[source];
    QList<int> columns;
    QStringList names;
    for (int f = 0; f < m_data.fields.size(); ++f) {
        const FieldInfo& field = m_data.fields.at(f);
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
    if (!stmt->step())
        return;
    for (int i = 0; i < columns.size(); ++i)
        values[columns[i]] = stmt->columnValue(i);
}

} // namespace Db
