// Calendar words and week-of-month dates shared by the class schedule and the payment options.
// Pure functions: no state, no database.
#pragma once

#include <QDate>
#include <QString>

namespace Scheduling {

// n followed by its English suffix: 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st, 111th, 0th.
// Negative numbers always take "th".
QString ordinalText(int n);

// "Sunday" for 0 to "Saturday" for 6; empty for anything else.
QString weekdayName(int weekday);

// "1st", "2nd", "3rd", "4th" and "Last" for the week codes -1 to -5; empty for anything else.
QString weekOfMonthName(int weekCode);

// The date with that weekday (0 Sunday to 6 Saturday) in the week-code block of the date's month:
// days 1-7 (-1), 8-14 (-2), 15-21 (-3), 22-28 (-4) or the month's last seven days (-5). Only
// the year and month of `date` count. A null date for any other code or an invalid date.
QDate nthWeekdayDate(int weekday, const QDate& date, int weekCode);

} // namespace Scheduling
