// Reads the text of a #date# literal (US month/day order whatever the locale)
// and gives its date serial.
#pragma once

#include <QString>

namespace Db::Jet {

// Accepts m/d/y (d/m/y when the first number cannot be a month), y-m-d, y/m/d, d-mmm-y,
// mmm d, y, each with an optional time h:nn[:ss] [AM|PM], or a time alone. Two-digit years
// 00-29 are 2000-2029, 30-99 are 1930-1999. Raises DbError on anything else.
double dateLiteralSerial(const QString& body);

} // namespace Db::Jet
