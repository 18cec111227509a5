/*
 * Replaces the contents of attendprint with one row for each undeleted attendance record of a
 * month, copied inside the database by a single statement.
 */
#include "schedule/AttendPrintMonth.h"

#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Transaction.h"

namespace AttendPrintMonth {

void rebuild(Db::Connection& conn, const QDate& day)
{
    const QDate first(day.year(), day.month(), 1);
    Db::Transaction transaction(conn);
    conn.execNative(QStringLiteral("DELETE FROM attendprint"));
    // The grade in the lesson's art sorts first; failing that, the highest Level in another art is
    // taken, and a member without grades gets Null. The upper bound is excluded: a day in December
    // 2024 selects from 1 December up to, but not including, 1 January 2025.
    conn.execNative(
        QStringLiteral(
            "INSERT INTO attendprint (k, [level], class, [date], attend) "
            "SELECT a.[member], "
            "  (SELECT g.[MaxOfResult] FROM [Member - Current Grade] g "
            "   LEFT JOIN [ClassTimes] ct ON ct.[k] = a.[class] "
            "   LEFT JOIN [Classes] c ON c.[k] = ct.[class] "
            "   WHERE g.[k] = a.[member] "
            "   ORDER BY (g.[artk] = c.[art]) DESC, g.[Level] DESC LIMIT 1), "
            "  a.[class], a.[when], 'X' "
            "FROM [Attendance] a WHERE a.[deleted] IS NULL AND a.[when] >= ? AND a.[when] < ?"),
        {Db::toSerial(first), Db::toSerial(first.addMonths(1))});
    transaction.commit();
}

} // namespace AttendPrintMonth
