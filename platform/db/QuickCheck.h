// SQLite's quick check of a database file: every page of every table and index read and its
// structure checked, without writing anything.
#pragma once

#include <QString>
#include <QStringList>

namespace Db {

class Connection;

// What PRAGMA quick_check finds wrong in the file, or in one table and its indexes: empty when
// it is sound. Raises DbError when the file cannot be checked at all.
QStringList quickCheck(Connection& conn, const QString& table = {});

} // namespace Db
