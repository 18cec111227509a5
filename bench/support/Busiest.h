// Where a large school is busiest, for the benchmarks that open windows on it.
#pragma once

#include <QString>

namespace Db {
class Connection;
}

namespace Busiest {

// The location with the most members; of the session's school unless a connection is given.
QString location();
QString location(Db::Connection& conn);
// The class of the location and art with the most attendances.
QString classOf(const QString& location, const QString& art);
QString classOf(Db::Connection& conn, const QString& location, const QString& art);

} // namespace Busiest
