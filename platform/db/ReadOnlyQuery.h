// Opening SQL that users wrote (report extracts) so that it can only read: a statement that
// would change the database is refused before it runs, and only one statement is taken.
#pragma once

#include "platform/db/Recordset.h"

#include <QString>
#include <QVariantList>
#include <memory>

namespace Db {

class Connection;

// Whether a Jet query only reads: one SELECT that SQLite finds writes nothing. A text SQLite
// cannot prepare (a syntax error, a second statement) raises DbError.
bool isReadOnlyQuery(Connection& conn, const QString& jetSql);

// The rows of a Jet query as openRecordset gives them (static, read-only). Raises DbError,
// with nothing run, for a statement that writes (DELETE, UPDATE, INSERT, SELECT ... INTO,
// CREATE, ...) or for more than one statement.
std::unique_ptr<Recordset> openReadOnly(Connection& conn, const QString& jetSql,
                                        const QVariantList& params = {});

} // namespace Db
