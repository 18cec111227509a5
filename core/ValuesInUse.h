// The values members already have in a column of theirs, for the windows to offer.
#pragma once

#include <QString>

namespace DataLinks {

// Each value of the members' column once (values that differ only in case once), in order:
// two columns named after the column, both the value. Read from the column's index a value at a
// time, each the first after the last, so that it costs the values, not the members.
QString valuesInUseSql(const QString& column);

} // namespace DataLinks
