// Reading a stored row into a record field by field: a column that is Null, or that cannot be
// read as its type, leaves its field as it was and the load goes on with the next one.
#pragma once

#include <QString>
#include <functional>

namespace Db {
class Recordset;
}

namespace LoadedColumn {

// Runs `assign` (which reads the column from the row) unless the column is Null; a read error
// is logged and the field stays.
void apply(const Db::Recordset& row, const QString& column, const std::function<void()>& assign);

} // namespace LoadedColumn
