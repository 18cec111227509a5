// The rows a field offers to choose a condition value from: the rows of its value-list SQL
// (first column the value, second its caption), run as one read-only statement through the
// Jet layer, or its fixed list.
#pragma once

#include "platform/querypanel/QueryModel.h"

#include <QList>
#include <utility>

namespace Db {
class Connection;
}

namespace QueryPanel {

using ValueChoice = std::pair<QString, QString>; // value, caption

// Raises QueryError when the SQL is anything but one statement that only reads, before it runs,
// and when a field with a value list is asked for without a connection.
QList<ValueChoice> valueListOf(Db::Connection* connection, const QueryField& field);

// Opens a Jet SELECT that is refused unless it is one statement that changes nothing.
void requireReadOnly(Db::Connection& connection, const QString& jetSql);

} // namespace QueryPanel
