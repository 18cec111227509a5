// Calendar steps shared by contract types and payment options.
#include "billing/BillingDates.h"

#include "platform/db/DateSerial.h"

namespace BillingDates {

QDate zeroDate()
{
    return Db::serialBaseDate();
}

bool isZeroDate(const QDate& date)
{
    return !date.isValid() || date == zeroDate();
}

QDate dateFromParts(int year, int month, int day)
{
    // Starting from 1 January keeps addMonths from clipping the day, so only addDays can overrun:
    // (2024, 2, 31) goes to 1 February, then 30 days on to 2 March.
    return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
}

QDate pulledBackToMonthEnd(const QDate& date, int day)
{
    // After an overrun, the day number is how far the date went past the month's end: 2 March 2024
    // built for 31 goes back 2 days to 29 February.
    return date.day() == day ? date : date.addDays(-date.day());
}

QDate dayOfMonthAfter(const QDate& date, int months, int day)
{
    const QDate first = dateFromParts(date.year(), date.month() + months, 1);
    return pulledBackToMonthEnd(dateFromParts(first.year(), first.month(), day), day);
}

int weekday(const QDate& date)
{
    return date.dayOfWeek() % 7;
}

int monthIndex(const QDate& date)
{
    return date.year() * 12 + date.month() - 1;
}

QDate firstOfMonth(int monthIndex)
{
    return QDate(monthIndex / 12, monthIndex % 12 + 1, 1);
}

qint64 weeksBetween(const QDate& from, const QDate& to)
{
    const auto sundayOnOrBefore = [](const QDate& date) {
        return date.toJulianDay() - weekday(date);
    };
    return (sundayOnOrBefore(to) - sundayOnOrBefore(from)) / 7;
}

int cyclePosition(qint64 count, int interval)
{
    // The C++ remainder takes the sign of the count: -1 with interval 4 gives -1, and adding 4
    // makes it 3.
    return int(((count % interval) + interval) % interval);
}

} // namespace BillingDates
