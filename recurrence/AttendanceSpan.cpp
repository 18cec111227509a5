/*
 * Runs one aggregate query, chosen by isEvent, and turns its single row into the results, reading
 * the columns by position: earliest, latest, count.
 */
#include "recurrence/AttendanceSpan.h"

#include "core/DBCalls.h"
#include "platform/base/Clock.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"

namespace Scheduling {

void attendanceSpan(bool isEvent, const QString& key, int& count, QDate& first, QDate& last)
{
    count = 0;
    const QString sql =
        isEvent ? QStringLiteral("SELECT now() AS MinOfWhen, now() AS MaxOfWhen, count(*) "
                                 "FROM gradings WHERE grading = ? AND deleted IS NULL")
                : QStringLiteral("SELECT min([When]), max([When]), count([when]) "
                                 "FROM Attendance WHERE class = ? GROUP BY Class");
    auto rs = DBCalls::gConn().openRecordset(sql, {key});
    // Only the class query can come back without a row, as GROUP BY makes no group from nothing;
    // the event query always yields one, with count 0.
    if (rs->eof()) {
        first = Clock::today();
        last = first;
        return;
    }
    count = int(rs->value(2).toLongLong());
    if (count > 0) {
        first = Db::dateFromSerial(rs->value(0).toDouble());
        last = Db::dateFromSerial(rs->value(1).toDouble());
    }
}

} // namespace Scheduling
