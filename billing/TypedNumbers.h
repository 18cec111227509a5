// Numbers as staff type them into boxes: money in the user's own way of writing it, and whole
// numbers. Every box that takes money reads it here, so the totals, the checks and the save of a
// window all see one value for one text.
#pragma once

#include "platform/db/Currency.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace TypedNumbers {

// A typed amount read: its value in whole cents, or why it has none.
struct TypedAmount
{
    enum class Status
    {
        Amount,
        Blank,
        NotAnAmount,
        TooLarge
    };
    Status status = Status::Blank;
    Db::Currency value; // 0 unless an amount

    // A blank box is an amount of 0.
    bool readable() const { return status == Status::Amount || status == Status::Blank; }
};

// Money as the locale writes it: digits with its decimal separator, and its group separator only
// between groups of three after a first group that is not 0 ("1,200.50" in en_US, "1.200,50" in
// de_DE); a minus before or after, or
// brackets round it, for a negative; the locale's currency symbol before or after. Nothing else
// is an amount. Rounded to whole cents at once, halves to even ("12.505" is 12.50); beyond the
// money range it is TooLarge, never cut short.
TypedAmount readAmount(const QString& text, const QLocale& locale = QLocale());
// The value of a readable text (blank is 0); no value otherwise.
std::optional<Db::Currency> amount(const QString& text, const QLocale& locale = QLocale());
// What to tell the user of a box whose text is not readable, naming the box by its caption.
QString refusal(const QString& caption, const QString& text, const QLocale& locale = QLocale());

// The whole text as a number rounded to a whole one, halves to even ("2.5" 2); 0 when it is no
// number; no value when the number is beyond a 32-bit whole number, never cut down to fit.
std::optional<qint32> whole(const QString& text);
// The number the text begins with ("12 days" 12, "2.5" 2, "3.5" 4), rounded as whole does; 0
// when it begins with none; no value when the number does not fit.
std::optional<qint32> leadingWhole(const QString& text);
// The number the text begins with, unrounded ("12.5 days" 12.5, "-3x" -3), written with a point
// whatever the locale; 0 when it begins with none.
double leadingNumber(const QString& text);
// What to tell the user of a whole-number box whose number does not fit.
QString wholeRefusal(const QString& caption, const QString& text);
// An amount as a box shows it before anyone types: no symbol or separators, the locale's
// decimal point ("1200.5"), so that readAmount reads it back.
QString plainText(Db::Currency amount);

} // namespace TypedNumbers
