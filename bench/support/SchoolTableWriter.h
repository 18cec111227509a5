// Rows of one table written through one prepared statement: keyed tables get their id and their
// key (site code "." id) from the writer, so no row needs the key-fill trigger's second write.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace Db {
class Connection;
}

class SchoolTableWriter
{
public:
    // columns: the table's columns besides db, id and k; keyed: whether it has those three.
    SchoolTableWriter(Db::Connection& conn, const QString& table, const QStringList& columns,
                      const QString& siteCode, bool keyed = true);

    // Writes one row of the columns' values; returns its key (empty for a table without one).
    QString add(const QVariantList& values);
    const QString& table() const { return m_table; }
    qint64 rowsWritten() const { return m_rows; }

private:
    Db::Connection& m_conn;
    QString m_table;
    QString m_sql;
    QString m_siteCode;
    bool m_keyed;
    qint64 m_nextId = 1;
    qint64 m_rows = 0;
};
