/*
 * Reads a class's live class times for a month and tells whether one of them has a lesson on a
 * given date. The query picks candidates by their start only; occursOn then applies the weekday,
 * start, end and recurrence kept in each entry, through the shared scheduling rule.
 */
#include "schedule/MonthClassTimes.h"

#include "core/DBCalls.h"
#include "core/RoutinesUtil.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "recurrence/Scheduling.h"

namespace {

// Keeps an empty column apart from a stored 0, which for the day means Sunday.
std::optional<int> optionalInt(const Db::Recordset& rs, const QString& field)
{
    if (rs.isNull(field))
        return std::nullopt;
    return int(rs.longValue(field));
}

} // namespace

bool MonthClassTime::occursOn(const QDate& date) const
{
    return Scheduling::occursOn(date, day, started, hasEndDate, endDate, recurType, recurFreq);
}

namespace Attendance {

std::vector<MonthClassTime> monthClassTimes(const QString& classKey, const QDate& month)
{
    // Any day of the month gives the same result, and December rolls over the year: 15 December
    // 2024 gives 1 January 2025.
    const QDate next = QDate(month.year(), month.month(), 1).addMonths(1);
    // The inner joins leave out a class time whose class or room has no row.
    auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("SELECT classtimes.*, Classes.Color AS classcolor, Rooms.color AS roomcolor "
                       "FROM (classtimes INNER JOIN Classes ON classtimes.class = Classes.k) "
                       "INNER JOIN Rooms ON classtimes.roomk = Rooms.k "
                       "WHERE class=? and [started]<=dateserial(?,?,?) "
                       "and classtimes.deleted is null "
                       "order by day, [start time], roomk, classtimes.k"),
        {classKey, next.year(), next.month(), next.day()});
    std::vector<MonthClassTime> times;
    for (; !rs->eof(); rs->moveNext()) {
        MonthClassTime t;
        t.key = rs->textOr(QStringLiteral("k"), QString());
        t.started = rs->dateValue(QStringLiteral("started")).date();
        t.hasEndDate = !rs->isNull(QStringLiteral("cancelled"));
        // The fallback date only fills the field; hasEndDate must be asked before endDate is taken
        // as an end.
        t.endDate = t.hasEndDate ? rs->dateValue(QStringLiteral("cancelled")).date() : next;
        t.recurType = optionalInt(*rs, QStringLiteral("recurtype"));
        t.recurFreq = optionalInt(*rs, QStringLiteral("recurfreq"));
        t.day = optionalInt(*rs, QStringLiteral("day"));
        t.start = Routines::minutestotime(rs->longValue(QStringLiteral("start time")));
        t.roomColour = rs->longValue(QStringLiteral("roomcolor"));
        t.classColour = rs->longValue(QStringLiteral("classcolor"));
        times.push_back(std::move(t));
    }
    return times;
}

} // namespace Attendance
