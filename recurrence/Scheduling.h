// Calendar words, week-of-month dates and the rule that says which dates a class time has a
// lesson on, shared by the class schedule, attendance and the payment options.
// Pure functions: no state, no database.
#pragma once

#include <QDate>
#include <QString>
#include <optional>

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

// Whether a class time has a lesson on `date`. The class time runs from `started` to `lastDate`,
// both days included; `lastDate` counts only when `hasLastDate`.
// - Weekly (`recurType` 0): on `weekday` (0 Sunday to 6 Saturday) every `recurFreq` weeks, a
//   count below 2 meaning every week. Weeks are counted in whole sevens of days from `started`,
//   even when `started` is not itself on `weekday`.
// - Monthly with a week code (`recurType` not 0, `recurFreq` -1 to -5): on `weekday` in that
//   week of every month (inWeekOfMonth); any other negative count gives no lesson.
// - Monthly by date (`recurType` not 0, `recurFreq` 0 or more): on `started`'s day of the month
//   every `recurFreq` calendar months counted from `started`, whatever the weekday. A count of 0
//   is taken as every month, as a stored count of 0 cannot mean "never" to the staff who typed
//   it. Months without that day (the 31st in April) have no lesson.
// A Null field (no value, or an invalid date) gives no lesson; nothing here throws.
bool occursOn(const QDate& date, std::optional<int> weekday, const QDate& started, bool hasLastDate,
              const QDate& lastDate, std::optional<int> recurType, std::optional<int> recurFreq);

// Whether the day of the month lies in the block of the week code: days 1-7 (-1), 8-14 (-2),
// 15-21 (-3), 22-28 (-4) or the month's last seven days (-5). False for any other code.
bool inWeekOfMonth(const QDate& date, int weekCode);

} // namespace Scheduling
