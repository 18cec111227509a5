// The order of day, month and year in a date written in numbers, and its separator, as a
// caller hands them to the date widgets.
#pragma once

#include <QDate>
#include <QString>

enum class DateOrder
{
    MonthDayYear = 0,
    DayMonthYear = 1,
    YearMonthDay = 2,
};

namespace DateOrders {

// Two-digit day and month, four-digit year: "04/13/2005", "13.04.2005", "2005-04-13".
QString numericDate(const QDate& date, DateOrder order, const QString& separator);

} // namespace DateOrders
