// Jet date serials: days since 1899-12-30 as a double, the fraction being the time of day.
// Before the base date the integer part counts back while the fraction still adds time forward
// (-1.25 is 1899-12-29 06:00). Local time throughout; there is no time zone.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace Db {

double toSerial(const QDate& date);
double toSerial(const QDateTime& moment);
double toSerial(const QDate& date, const QTime& time);

// Raises DbError ("Invalid date serial") outside 100-01-01 .. 9999-12-31.
QDate dateFromSerial(double serial);
QTime timeFromSerial(double serial);
QDateTime fromSerial(double serial);

} // namespace Db
