// Numbers as staff type them into boxes and grid cells: money in the user's own way of writing
// it, percentages and counts. Every box and cell that takes a number reads it here, so the
// totals, the checks, what a window shows and what it saves all see one value for one text.
#pragma once

#include "platform/db/Currency.h"

#include <QLocale>
#include <QString>
#include <QVariant>
#include <limits>
#include <optional>

namespace TypedNumbers {

// The bad-amount look of a box or cell whose text is refused: bold text in this red, as a short
// change is shown.
inline constexpr quint32 kRefusedRgb = 0xFF0000;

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
// is an amount. Rounded to whole cents at once, halves to even ("12.505" is 12.50); beyond a
// trillion either way it is TooLarge, never cut short, so that every sum of typed amounts fits.
TypedAmount readAmount(const QString& text, const QLocale& locale = QLocale());
// The value of a readable text (blank is 0); no value otherwise.
std::optional<Db::Currency> amount(const QString& text, const QLocale& locale = QLocale());
// What to tell the user of a box whose text is not readable, naming the box by its caption.
QString refusal(const QString& caption, const QString& text, const QLocale& locale = QLocale());

// A rate read as the exact decimal typed, as a fraction in units of 10^-12 (7 % is
// 70'000'000'000), the scale the tax rates keep.
inline constexpr qint64 kRateScale = 1'000'000'000'000;

struct TypedPercent
{
    enum class Status
    {
        Rate,
        Blank,
        NotARate,
        OutOfRange // below 0 or above the most the place allows
    };
    Status status = Status::Blank;
    qint64 scaled = 0; // the fraction x kRateScale; 0 unless a rate

    // A blank box is a rate of 0.
    bool readable() const { return status == Status::Rate || status == Status::Blank; }
};

// A percentage as staff type it: "7", "7%", "7.25 %" with the locale's decimal separator are
// 7 % and 7.25 %; no group separators, no exponent. Negative rates and rates above
// `mostPercent` are OutOfRange, and so is a number too long to keep.
TypedPercent readPercent(const QString& text, const QLocale& locale = QLocale(),
                         int mostPercent = 100);
// The rate as a box shows it: "7.25 %" in the locale's way, every digit typed kept.
QString percentText(qint64 scaled, const QLocale& locale = QLocale());

// The whole numbers a place takes, and whether it reads the number a text begins with ("3
// shirts" is 3, the words set off by a space). A count has no fraction and no exponent: "7.5",
// "1e3" and "3shirts" are refused wherever they are typed.
struct CountRange
{
    qint32 least = 0;
    qint32 most = std::numeric_limits<qint32>::max();
    bool leading = false;
    // A blank text is refused too: the place has no "none".
    bool required = false;
};

struct TypedCount
{
    enum class Status
    {
        Count,
        Blank,
        NotACount,
        OutOfRange
    };
    Status status = Status::Blank;
    qint32 value = 0;     // 0 unless a count
    bool trimmed = false; // read from the number the text begins with; the rest was left out

    bool readable() const { return status == Status::Count || status == Status::Blank; }
};

// A count: digits with the locale's group separators between groups of three ("1,000" in
// en_US, "1.000" in de_DE), a minus for a negative; no fraction. With `range.leading`, the number
// a text begins with when words follow it. Outside the range it is OutOfRange.
TypedCount readCount(const QString& text, const QLocale& locale = QLocale(),
                     const CountRange& range = {});

// The value of a readable count (blank is 0); no value otherwise.
std::optional<qint32> count(const QString& text, const CountRange& range = {},
                            const QLocale& locale = QLocale());

// What a place takes: money, a percentage or a count, with its limits.
struct NumberRule
{
    enum class Kind
    {
        Money,
        Percent,
        Count,
        Decimal
    };
    Kind kind = Kind::Money;
    int mostPercent = 100;
    CountRange count = {};
    double mostDecimal = 0;

    static NumberRule money() { return {}; }
    static NumberRule percent(int most = 100) { return {Kind::Percent, most, {}}; }
    static NumberRule counted(CountRange range = {}) { return {Kind::Count, 100, range}; }
    // Days and other counts read as the number a text begins with ("12 days" is 12), from least
    // to most; a blank text is refused too when `required`.
    static NumberRule leadingCount(qint32 least, qint32 most, bool required)
    {
        return counted({.least = least, .most = most, .leading = true, .required = required});
    }
    // A number with a point, as points are typed: the number a text is or begins with
    // ("2.5 points" is 2.5), from 0 to `most`; a text that begins with none, blank too, is
    // refused, and so is an exponent ("1e3").
    static NumberRule decimal(double most)
    {
        NumberRule rule{Kind::Decimal};
        rule.mostDecimal = most;
        return rule;
    }
};

// One text read by the rule of its place.
struct TypedNumber
{
    bool readable = false;
    bool blank = false;
    bool trimmed = false; // a count or a decimal read from the start of the text
    // Db::Currency for money, the scaled rate (qint64) for a percentage, qint32 for a count,
    // double for a decimal; null when blank or unreadable.
    QVariant value;
    // The value as a box shows it once read ("1200.5", "7.25 %", "3"); "" when blank.
    QString shown;
};
TypedNumber read(const QString& text, const NumberRule& rule, const QLocale& locale = QLocale());
// The text a place's editor opens on for the value it holds, which `read` takes back to that
// very value: money as plainText, a rate (its fraction) as percentText, a count and a decimal in
// digits. A text kept as typed (one the rule refused) is given as it is; no value is "".
QString editText(const QVariant& value, const NumberRule& rule, const QLocale& locale = QLocale());
// What to tell the user of a place whose text the rule refuses. The place is said as given:
// cellPlace or boxPlace.
QString refusalAt(const QString& place, const QString& text, const NumberRule& rule,
                  const QLocale& locale = QLocale());
// A box named by its caption: "Shipping".
QString boxPlace(const QString& caption);
// A grid cell named by its column's caption and its row as the user counts: "Cost" in row 3.
QString cellPlace(const QString& columnCaption, int row);
// A cell of a list whose rows have names: "Price" of "Adult Monthly".
QString cellPlace(const QString& columnCaption, const QString& rowName);

// The number a stored text begins with ("12 days" 12, "2.5" 2, "3.5" 4), rounded to a whole
// one, halves to even; 0 when it begins with none; no value when the number does not fit. For
// texts the program reads back; a typed count is read by its rule.
std::optional<qint32> leadingWhole(const QString& text);
// The number a stored text begins with, unrounded ("12.5 days" 12.5, "-3x" -3, "1e2" 100),
// written with a point whatever the locale; 0 when it begins with none.
double leadingNumber(const QString& text);
// The whole number a text of counts reads by the rule; 0 when it gives none.
qint32 countOf(const QString& text, const NumberRule& rule);
// An amount as a box shows it before anyone types: no symbol or separators, the locale's
// decimal point ("1200.5"), so that readAmount reads it back.
QString plainText(Db::Currency amount, const QLocale& locale = QLocale());

} // namespace TypedNumbers
