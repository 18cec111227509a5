// Where a large school is busiest, for the benchmarks that open windows on it.
#pragma once

#include <QString>

namespace Busiest {

// The location with the most members.
QString location();
// The class of the location and art with the most attendances.
QString classOf(const QString& location, const QString& art);

} // namespace Busiest
