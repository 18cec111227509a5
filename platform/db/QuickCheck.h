// SQLite's checks of a database file, without writing anything: the quick check reads every page
// of every table and index and checks its structure; the integrity check compares each index
// with the rows of its table besides, which takes longer.
#pragma once

#include <QString>
#include <QStringList>

namespace Db {

class Connection;

// What PRAGMA quick_check finds wrong in the file, or in one table and its indexes: empty when
// it is sound. Raises DbError when the file cannot be checked at all.
QStringList quickCheck(Connection& conn, const QString& table = {});
// The same for PRAGMA integrity_check.
QStringList integrityCheck(Connection& conn, const QString& table = {});

} // namespace Db
