// Numbers as staff type them into the price book's boxes: amounts in the user's currency
// format, whole numbers, and the number a text begins with ("12 days" is 12).
#pragma once

#include "platform/db/Currency.h"

#include <QString>
#include <optional>

namespace TypedNumbers {

// An amount by the locale's rules: an optional sign, currency symbol and thousands separators
// ("$1,200.50", "-12", "(5.00)"); no value for any other text.
std::optional<Db::Currency> amount(const QString& text);
// The amount when the text is one, else the number it begins with (0 when none).
Db::Currency amountOrLeading(const QString& text);
// The number the text begins with, a point before its decimals ("12.50 abc" 12.50, "12,50" 12);
// 0 when it begins with none.
Db::Currency leadingAmount(const QString& text);
// The whole text as a number rounded to a whole one, halves to even; 0 when it is no number.
qint32 whole(const QString& text);
// The number the text begins with ("12abc" 12, "2.5" 2, "3.5" 4), rounded as whole does; 0 when
// it begins with none.
qint32 leadingWhole(const QString& text);
// An amount as a box shows it before anyone types: no symbol or separators, the locale's
// decimal point ("1200.5").
QString plainText(Db::Currency amount);

} // namespace TypedNumbers
