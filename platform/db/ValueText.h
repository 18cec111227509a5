// The text of a value read from the database, shared by Recordset::text() and the Filter/Find
// evaluator so that both see a number the same way ("45000", not "45000.0").
#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace Db {

// Null gives an empty string; callers that must refuse Null check it first. Doubles use 15
// significant digits and an exponent form without padding ("1E-05", "1E+16").
QString valueText(const QVariant& value);

// A number read from a value: numbers as they are, text when it is a plain number in C-locale
// form ("12", "-0.5", " 3 "). No value for Null, other text and bytes.
std::optional<double> valueNumber(const QVariant& value);

} // namespace Db
