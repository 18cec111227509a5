#include "platform/db/ReadOnlyQuery.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/JetRewriter.h"
#include "platform/db/Statement.h"

namespace Db {

std::unique_ptr<Recordset> openReadOnly(Connection& conn, const QString& jetSql,
                                        const QVariantList& params)
{
    const auto refused = [&jetSql] {
        return DbError(QStringLiteral("This query would change the database, and only a query "
                                      "that reads can run here: %1")
                           .arg(jetSql.simplified()),
                       0, jetSql);
    };
    const auto rewritten = JetRewriter::rewrite(jetSql);
    if (rewritten->kind != RewrittenStatement::Kind::Plain)
        throw refused();
    if (rewritten->sourceFile.isEmpty()) {
        // SQLite itself knows whether a prepared statement can write; preparing also refuses
        // a second statement.
        if (!conn.prepare(rewritten->sql).isReadOnly())
            throw refused();
    } else if (!rewritten->shape.isSelect) {
        throw refused();
    }
    return conn.openRecordset(jetSql, params, CursorMode::ReadOnly);
}

} // namespace Db
