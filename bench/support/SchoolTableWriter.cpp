/*
 * Builds one INSERT statement at construction and runs it for each added row, numbering keyed rows
 * from a counter in memory, so ids stay distinct only while nothing else inserts into the table.
 */
#include "bench/support/SchoolTableWriter.h"

#include "platform/db/Connection.h"

SchoolTableWriter::SchoolTableWriter(Db::Connection& conn, const QString& table,
                                     const QStringList& columns, const QString& siteCode,
                                     bool keyed)
    : m_conn(conn), m_table(table), m_siteCode(siteCode), m_keyed(keyed)
{
    QStringList names;
    // These three lead the column list in this order because add() binds site code, id and key
    // ahead of the caller's values.
    if (keyed)
        names << QStringLiteral("db") << QStringLiteral("id") << QStringLiteral("k");
    names << columns;
    QStringList bracketed;
    for (const QString& name : names)
        bracketed << QLatin1Char('[') + name + QLatin1Char(']');
    m_sql = QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                .arg(table, bracketed.join(QLatin1Char(',')),
                     QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    // A highest id of 7 makes the first new row 8; an empty table starts at 1.
    if (keyed) {
        // Seed rows of a new database come first.
        m_nextId = conn.scalarNative(
                           QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM [%1]").arg(table))
                       .toLongLong();
    }
}

// Values are bound by position, so they must follow the constructor's column order.
QString SchoolTableWriter::add(const QVariantList& values)
{
    ++m_rows;
    if (!m_keyed) {
        m_conn.execNative(m_sql, values);
        return {};
    }
    const qint64 id = m_nextId++;
    const QString key = m_siteCode + QLatin1Char('.') + QString::number(id);
    m_conn.execNative(m_sql, QVariantList{m_siteCode, id, key} + values);
    return key;
}
