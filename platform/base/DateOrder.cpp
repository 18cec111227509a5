/*
 * Writes a date as zero-padded numbers in the order asked for; an invalid date gives an empty
 * string.
 */
#include "platform/base/DateOrder.h"

namespace DateOrders {

QString numericDate(const QDate& date, DateOrder order, const QString& separator)
{
    if (!date.isValid())
        return {};
    const QString day = QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
    const QString month = QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
    const QString year = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    switch (order) {
    case DateOrder::DayMonthYear:
        return day + separator + month + separator + year;
    case DateOrder::YearMonthDay:
        return year + separator + month + separator + day;
    case DateOrder::MonthDayYear:
        // Leaves the switch for the return below, which also serves a value outside the enum.
        break;
    }
    return month + separator + day + separator + year;
}

} // namespace DateOrders
