#include "platform/db/ReadOnlyQuery.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/JetRewriter.h"
#include "platform/db/Statement.h"

namespace Db {

bool isReadOnlyQuery(Connection& conn, const QString& jetSql)
{
    const auto rewritten = JetRewriter::rewrite(jetSql);
    if (rewritten->kind != RewrittenStatement::Kind::Plain || !rewritten->shape.isSelect)
        return false;
    // A query of another file is read through that file, attached only while it runs.
    if (!rewritten->sourceFile.isEmpty())
        return true;
    // SQLite itself knows whether a prepared statement can write; preparing also refuses a
    // second statement.
    return conn.prepare(rewritten->sql).isReadOnly();
}

std::unique_ptr<Recordset> openReadOnly(Connection& conn, const QString& jetSql,
                                        const QVariantList& params)
{
    if (!isReadOnlyQuery(conn, jetSql))
        throw DbError(QStringLiteral("This query would change the database, and only a query "
                                     "that reads can run here: %1")
                          .arg(jetSql.simplified()),
                      0, jetSql);
    return conn.openRecordset(jetSql, params, CursorMode::ReadOnly);
}

} // namespace Db
