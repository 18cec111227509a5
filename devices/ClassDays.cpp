/*
 * Reads the recurrence columns of a class time's row and leaves the decision to
 * Scheduling::occursOn.
 */
#include "devices/ClassDays.h"

#include "platform/db/Recordset.h"
#include "recurrence/Scheduling.h"

#include <optional>

namespace ClassDays {
namespace {
// A null column becomes an empty optional, so that a missing value stays distinct from a stored 0.
std::optional<int> classDayNumber(const Db::Recordset& row, const QString& field)
{
    if (row.isNull(field))
        return std::nullopt;
    return int(row.longValue(field));
}
} // namespace

bool meetsOn(const Db::Recordset& row, const QDate& day)
{
    // Without a cancelled date, hasEnd is false and an invalid QDate takes the end's place.
    const bool hasEnd = !row.isNull(QStringLiteral("cancelled"));
    return Scheduling::occursOn(day, classDayNumber(row, QStringLiteral("day")),
                                row.dateValue(QStringLiteral("started")).date(), hasEnd,
                                hasEnd ? row.dateValue(QStringLiteral("cancelled")).date()
                                       : QDate(),
                                classDayNumber(row, QStringLiteral("recurtype")),
                                classDayNumber(row, QStringLiteral("recurfreq")));
}

} // namespace ClassDays
