// Date serials: days since 1899-12-30 as a double, the fraction being the time of day.
// Before the base date the integer part counts back while the fraction still adds time forward
// (-1.25 is 1899-12-29 06:00). Local time throughout; there is no time zone.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

namespace Db {

// The day of serial 0; a time of day without a date stands on it.
inline QDate serialBaseDate()
{
    return QDate(1899, 12, 30);
}

// Raise DbError ("Invalid date") for an invalid date or one outside 100-01-01 .. 9999-12-31.
double toSerial(const QDate& date);
double toSerial(const QDateTime& moment);
double toSerial(const QDate& date, const QTime& time);

// Raises DbError ("Invalid date serial") outside 100-01-01 .. 9999-12-31. Times are rounded to
// the nearest second, as stored dates hold them; a time that rounds to midnight is the next day.
QDate dateFromSerial(double serial);
// As dateFromSerial, but no value instead of the error, where a serial out of range is normal.
std::optional<QDate> tryDateFromSerial(double serial);
QTime timeFromSerial(double serial);
QDateTime fromSerial(double serial);

// Days from the base date to the serial's calendar day, and seconds into that day: a timeline
// that grows with the moment whatever the serial's sign. Raises as dateFromSerial.
qint64 dayNumberOfSerial(double serial);
int secondsOfSerial(double serial);
// The serial of a day number and seconds into it (seconds may run over or be negative).
double serialFromDayAndSeconds(qint64 dayNumber, qint64 seconds);

// Reads an ISO date ("2005-03-07", "2005-03-07 14:00[:00]", "T" allowed), a US date ("3/7/2005",
// "3/7/05" with 00-29 as 2000-2029, "7/3/2005 2:00:00 PM"), or a time alone ("14:30", "2:30 PM").
// Returns no value for anything else, or for a date that does not exist.
std::optional<double> serialFromText(const QString& text);

} // namespace Db
