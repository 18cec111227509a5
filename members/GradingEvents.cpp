/*
 * Reads the grading calendar for the events list: firstYear picks the year to open on, ofYear
 * lists that year's events, and timeOf looks up one event by key.
 */
#include "members/GradingEvents.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace GradingEvents {

int firstYear(const QList<int>& years, int thisYear)
{
    if (years.isEmpty())
        return 0;
    // 0 means nothing chosen yet. With 2027, 2026 and 2024 in the calendar and 2025 as this year,
    // 2026 is chosen; with only 2023 and 2022, the first entry, 2023, is.
    int chosen = 0;
    for (int year : years) {
        if (year >= thisYear && (chosen == 0 || year < chosen))
            chosen = year;
    }
    return chosen != 0 ? chosen : years.first();
}

QList<Event> ofYear(Db::Connection& conn, int year)
{
    QList<Event> events;
    const auto rs = conn.openRecordset(
        QStringLiteral("select * from gradingcal where year([date and time])=? and cancelled is "
                       "null order by [date and time]"),
        {year});
    for (; !rs->eof(); rs->moveNext())
        events << Event{rs->textOr(QStringLiteral("k"), {}),
                        rs->textOr(QStringLiteral("label"), {})};
    return events;
}

std::optional<QDateTime> timeOf(Db::Connection& conn, const QString& eventKey)
{
    const auto rs = conn.openRecordset(
        QStringLiteral("select [date and time] from [grading calendar] where k=?"), {eventKey});
    if (rs->eof())
        return std::nullopt;
    return rs->dateValue(QStringLiteral("date and time"));
}

} // namespace GradingEvents
