/*
 * Gives a newly inserted row its key with one guarded UPDATE. If the key is taken, the row moves
 * to a higher id whose key is free, the table's sequence is raised to match and the write is tried
 * once more. The row's id may therefore differ afterwards from the one passed in, and the returned
 * key carries the new one.
 */
#include "core/RowKeys.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlNames.h"

namespace RowKeys {

QString format(const QString& site, qint64 id, const QString& prefix)
{
    return prefix + site + QLatin1Char('.') + QString::number(id);
}

namespace {

// Writes the key into the row unless another row holds it; whether it was written.
bool writeKey(Db::Connection& conn, const QString& table, const QString& column, qint64 id,
              const QString& key)
{
    // Check and write are one statement. A count of 0 means either that another row holds the key
    // or that no row has this id.
    return conn.execNative(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ? AND NOT EXISTS "
                                          "(SELECT 1 FROM %1 WHERE %2 = ? AND id <> ?)")
                               .arg(table, column),
                           {key, id, key, id}) == 1;
}

} // namespace

QString keyInserted(Db::Connection& conn, const QString& table, qint64 id, const QString& site,
                    const QString& prefix, const QString& keyColumn)
{
    const QString name = Db::quoteIdentifier(table);
    const QString column = Db::quoteIdentifier(keyColumn);
    QString key = format(site, id, prefix);
    if (writeKey(conn, name, column, id, key))
        return key;
    // Tells the two failures of writeKey apart: only a row that exists may go on to a new id.
    if (conn.scalarNative(QStringLiteral("SELECT count(*) FROM %1 WHERE id = ?").arg(name), {id})
            .toLongLong() != 1)
        throw Db::DbError(QStringLiteral("The new row of %1 (id %2) was not found to be keyed.")
                              .arg(table)
                              .arg(id));
    // Past every id in use and every id the sequence handed out, then past taken keys.
    qint64 next =
        conn.scalarNative(
                QStringLiteral("SELECT max(ifnull((SELECT max(id) FROM %1), 0), ifnull((SELECT "
                               "seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE), 0)) + 1")
                    .arg(name),
                {table})
            .toLongLong();
    // With a highest id of 12 and a sequence at 15 the search starts at 16; if "HQ.16" is taken it
    // tries 17.
    while (
        conn.scalarNative(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(name, column),
                          {format(site, next, prefix)})
            .toLongLong() > 0)
        ++next;
    // The id changes before the key, because writeKey below finds the row by its new id.
    conn.execNative(QStringLiteral("UPDATE %1 SET id = ? WHERE id = ?").arg(name), {next, id});
    // Only ever raises the sequence, so a number already handed out does not come round again. The
    // plain table name is bound here, not the quoted one.
    conn.execNative(
        QStringLiteral(
            "UPDATE sqlite_sequence SET seq = ? WHERE name = ? COLLATE NOCASE AND seq < ?"),
        {next, table, next});
    key = format(site, next, prefix);
    if (!writeKey(conn, name, column, next, key))
        throw Db::DbError(
            QStringLiteral("The new row of %1 could not be given the key %2.").arg(table, key));
    return key;
}

} // namespace RowKeys
