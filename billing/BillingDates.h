// Calendar steps shared by contract types and payment options. Dates are whole days; the zero
// date (serial 0, 30 December 1899) stands for a missing date, as stored rows hold it.
#pragma once

#include <QDate>

namespace BillingDates {

QDate zeroDate();
// The zero date, or a null or invalid QDate.
bool isZeroDate(const QDate& date);

// Day `day` of month `month` of `year`, where a month outside 1-12 runs into the years before
// or after and a day beyond the month's length runs into the months after: (2024, 2, 31) is
// 2 March 2024, (2024, 13, 5) is 5 January 2025, (2024, 0, 15) is 15 December 2023.
QDate dateFromParts(int year, int month, int day);

// When a date built for `day` ran over into the next month, the last day of the month it was
// meant for: the 31st falls on the 30th in 30-day months and on the 28th or 29th in February.
QDate pulledBackToMonthEnd(const QDate& date, int day);

// Day `day` of the month `months` after the date's month, or that month's last day when it is
// shorter.
QDate dayOfMonthAfter(const QDate& date, int months, int day);

// Weekday counted 0 (Sunday) to 6 (Saturday).
int weekday(const QDate& date);

// Calendar months since year 0: the difference of two is the count of months between dates.
int monthIndex(const QDate& date);
// The first day of the month with that index.
QDate firstOfMonth(int monthIndex);

// Whole weeks between the Sundays on or before each date, negative when `to` is earlier.
qint64 weeksBetween(const QDate& from, const QDate& to);

// The remainder of a signed count divided by a positive interval, always 0..interval-1.
int cyclePosition(qint64 count, int interval);

} // namespace BillingDates
