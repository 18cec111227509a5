// The Format function, one engine for SQL's format() and for what windows display: date tokens,
// number patterns with sections, and the named formats, in the locale's words and separators.
#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

namespace Db {

// `value` is a date serial (a double read with a date pattern), a QDate/QDateTime/QTime, a
// number (Currency included), or text (numeric or date text is read as such; other text comes
// back unchanged). The pattern decides whether a number is a date: "mmdd" reads 45611 as
// 2024-11-15, "0.0" as a number. Named formats ("Short Date", "Currency", ...) are matched
// without regard to case. Returns Null for Null, otherwise a QString. A date outside
// 100-01-01 .. 9999-12-31 raises DbError.
QVariant jetFormat(const QVariant& value, const QString& pattern,
                   const QLocale& locale = QLocale());

// The text of a Double, with '.' whatever the locale: integral values without ".0", others
// with at most 15 significant digits, tiny and huge ones as "1E-05" and "1E+20".
QString jetNumberText(double value);

} // namespace Db
