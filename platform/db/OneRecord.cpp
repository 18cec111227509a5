/*
 * Holds a write of one record to exactly one row, and rolls it back otherwise. For Jet text, a
 * scan of the statement finds the table and the outer WHERE, the schema tells which stamp columns
 * the table has, and a condition that they are null is joined in before the statement runs.
 * SQLite's own text gets the same condition appended, while statements meant for stamped rows run
 * as given. Each write opens a transaction, counts the rows changed and commits last, so a wrong
 * count throws while nothing is committed.
 */
#include "platform/db/OneRecord.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <QStringList>

namespace Db {

namespace {

// Tables whose `cancelled` column is a date the record runs to, not the end of the record.
bool cancelledKeepsRecord(const QString& table)
{
    return table.compare(QStringLiteral("classtimes"), Qt::CaseInsensitive) == 0;
}

// A piece of the statement at the outermost level: a word or a [name], with where it ends.
struct Piece
{
    QString text; // a [name] without its brackets
    bool bracketed = false;
    qsizetype start = 0;
    qsizetype end = 0;
};

// The words and [names] outside parentheses, literals and #dates#.
QList<Piece> outerPieces(const QString& sql)
{
    QList<Piece> pieces;
    // Only pieces at depth 0 are kept, so a WHERE or FROM inside a subquery is not taken for the
    // statement's own.
    int depth = 0;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // A doubled quote needs no case of its own: 'O''Neil' is skipped as two literals standing
        // side by side. A literal left open runs to the end of the text and ends the scan.
        if (c == u'\'' || c == u'"' || c == u'#') {
            qsizetype j = i + 1;
            while (j < n && sql.at(j) != c)
                ++j;
            i = j + 1;
        } else if (c == u'[') {
            const qsizetype close = sql.indexOf(u']', i);
            const qsizetype end = close < 0 ? n : close + 1;
            // For "[tax]" at 0, the bracket closes at 4, so end is 5 and mid(1, 3) gives "tax".
            if (depth == 0)
                pieces.append({sql.mid(i + 1, end - i - 2), true, i, end});
            i = end;
        } else if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            --depth;
            ++i;
        } else if (c.isLetterOrNumber() || c == u'_') {
            qsizetype j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))
                ++j;
            if (depth == 0)
                pieces.append({sql.mid(i, j - i), false, i, j});
            i = j;
        } else {
            ++i;
        }
    }
    return pieces;
}

bool isWord(const Piece& piece, const char* word)
{
    // A bracketed name is never a keyword: a column called [where] must not pass for the clause.
    return !piece.bracketed && piece.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The statement with the table's live condition joined to its WHERE.
QString onLiveRows(Connection& conn, const QString& jetSql)
{
    // The table is the piece after the first word, or after FROM in a DELETE. "update [fees] set
    // paid=1 where id=?" gives update, fees, set, paid, 1, where, id, so at becomes 1; in "delete
    // from fees" FROM is piece 1 and at becomes 2.
    const QList<Piece> pieces = outerPieces(jetSql);
    qsizetype at = 0;
    if (!pieces.isEmpty() && isWord(pieces.front(), "delete")) {
        while (at < pieces.size() && !isWord(pieces.at(at), "from"))
            ++at;
    }
    ++at;
    // Without a table to be found the statement runs as written, and the row count is then the
    // only check.
    if (pieces.isEmpty() || at >= pieces.size())
        return jetSql;
    const QString condition = liveCondition(conn, pieces.at(at).text);
    if (condition.isEmpty())
        return jetSql;
    for (qsizetype i = at + 1; i < pieces.size(); ++i) {
        if (isWord(pieces.at(i), "where")) {
            // The old condition is put in parentheses because AND binds tighter than OR: "where
            // a=1 or b=2" becomes "where ( a=1 or b=2) and [deleted] is null". The added condition
            // holds no placeholder, so the parameters keep their order.
            const qsizetype whereEnd = pieces.at(i).end;
            return jetSql.left(whereEnd) + QStringLiteral(" (") + jetSql.mid(whereEnd) +
                   QStringLiteral(") and ") + condition;
        }
    }
    return jetSql + QStringLiteral(" where ") + condition;
}

void requireOneRow(qint64 rows, const QString& sql, const QString& what, const QString& goneMessage)
{
    // Zero rows raises its own error type, so that callers can tell a record that is gone from a
    // key that names several.
    if (rows == 0)
        throw RecordGoneError(goneMessage, 0, sql);
    if (rows != 1)
        throw DbError(QStringLiteral("The statement would change %1 records where it names one "
                                     "%2, so nothing was saved.")
                          .arg(rows)
                          .arg(what.isEmpty() ? QStringLiteral("record") : what),
                      0, sql);
}

void runOneRecord(Connection& conn, const QString& jetSql, const QVariantList& params,
                  const QString& what)
{
    // The count is known only after the statement has run, so the check must stand between execute
    // and commit.
    Transaction transaction(conn);
    requireOneRow(conn.execute(jetSql, params), jetSql, what, recordGoneMessage(what));
    transaction.commit();
}

} // namespace

QString recordGoneMessage(const QString& what)
{
    return QStringLiteral("This %1 was deleted or changed elsewhere since it was shown here, "
                          "so nothing was saved. Open it again to see what is stored now.")
        .arg(what.isEmpty() ? QStringLiteral("record") : what);
}

bool isLive(Connection& conn, const QString& table, const QString& keyColumn, const QVariant& key)
{
    QString live = liveCondition(conn, table);
    if (!live.isEmpty())
        live.prepend(QStringLiteral(" and "));
    // Only the key is bound; the table and column go into the text as names. A null key equals
    // nothing in SQL and so gives false, as does a key that several rows share.
    return conn.openRecordset(QStringLiteral("select count(*) from [%1] where [%2]=?%3")
                                  .arg(table, keyColumn, live),
                              {key})
               ->value(0)
               .toLongLong() == 1;
}

QString nothingToSaveTo(const QString& what)
{
    return QStringLiteral("This %1 was deleted elsewhere, so there is nothing to save it to.")
        .arg(what);
}

QString liveCondition(Connection& conn, const QString& table)
{
    // The descending order puts deleted before cancelled, so the condition reads the same whatever
    // the column order. A table the schema does not know gives no rows, and so an empty condition.
    const auto columns = conn.openNative(
        QStringLiteral("select lower(name) as name from pragma_table_info(?) where lower(name) "
                       "in ('deleted', 'cancelled') order by 1 desc"),
        {table});
    QStringList conditions;
    for (; !columns->eof(); columns->moveNext()) {
        const QString column = columns->text(QStringLiteral("name"));
        if (column == QStringLiteral("cancelled") && cancelledKeepsRecord(table))
            continue;
        conditions.append(QStringLiteral("[%1] is null").arg(column));
    }
    return conditions.join(QStringLiteral(" and "));
}

void updateRecord(Connection& conn, const QString& jetSql, const QVariantList& params,
                  const QString& what)
{
    runOneRecord(conn, onLiveRows(conn, jetSql), params, what);
}

void updateLiveRow(Connection& conn, const QString& table, const QString& nativeSql,
                   const QVariantList& params, const QString& goneMessage)
{
    const QString live = liveCondition(conn, table);
    // SQLite reads [name] as a quoted name too, so the Jet condition fits its own text unchanged.
    const QString sql = live.isEmpty() ? nativeSql : nativeSql + QStringLiteral(" AND ") + live;
    Transaction transaction(conn);
    requireOneRow(conn.execNative(sql, params), sql, {}, goneMessage);
    transaction.commit();
}

void reviveRecord(Connection& conn, const QString& jetSql, const QVariantList& params,
                  const QString& what)
{
    // The live condition is left out, since it would hide the very row that is to be brought back.
    runOneRecord(conn, jetSql, params, what);
}

void updateStampedRecord(Connection& conn, const QString& jetSql, const QVariantList& params,
                         const QString& what)
{
    runOneRecord(conn, jetSql, params, what);
}

} // namespace Db
