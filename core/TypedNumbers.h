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

// The whole numbers a place takes, and whether it reads the number a text begins with
// ("3 shirts" is 3). A rounded place reads any number and rounds it, halves to even, as whole
// and leadingWhole do: a text that is no number is 0 there, and only a number too large for
// the range is refused, unless the place needs a number.
struct CountRange
{
    qint32 least = 0;
    qint32 most = std::numeric_limits<qint32>::max();
    bool leading = false;
    bool rounded = false;
    // A rounded place refuses a text that is (or, leading, begins with) no number.
    bool numberNeeded = false;
    // A blank text is refused too.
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
    CountRange count;
    double mostDecimal = 0;

    static NumberRule money() { return {}; }
    static NumberRule percent(int most = 100) { return {Kind::Percent, most, {}}; }
    static NumberRule counted(CountRange range = {}) { return {Kind::Count, 100, range}; }
    // Days, months and terms read as the number a text is or begins with, rounded; a text that
    // is (or begins with) no number is refused, a blank one is 0.
    static NumberRule rounded(bool leading)
    {
        return counted({.least = std::numeric_limits<qint32>::min(),
                        .leading = leading,
                        .rounded = true,
                        .numberNeeded = true});
    }
    // Days and other counts read as the number a text begins with, rounded ("12 days" is 12),
    // from least to most; a text that begins with no number is refused, a blank one too when
    // `required`.
    static NumberRule leadingCount(qint32 least, qint32 most, bool required)
    {
        return counted({.least = least,
                        .most = most,
                        .leading = true,
                        .rounded = true,
                        .numberNeeded = true,
                        .required = required});
    }
    // A number with a point, as points are typed: the number a text is or begins with
    // ("2.5 points" is 2.5), from 0 to `most`; a text that begins with none, blank too, is
    // refused.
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

// The whole text as a number rounded to a whole one, halves to even ("2.5" 2); 0 when it is no
// number; no value when the number is beyond a 32-bit whole number, never cut down to fit.
std::optional<qint32> whole(const QString& text);
// The number the text begins with ("12 days" 12, "2.5" 2, "3.5" 4), rounded as whole does; 0
// when it begins with none; no value when the number does not fit.
std::optional<qint32> leadingWhole(const QString& text);
// The number the text begins with, unrounded ("12.5 days" 12.5, "-3x" -3, "1e2" 100), written
// with a point whatever the locale; 0 when it begins with none.
double leadingNumber(const QString& text);
// The whole number a text of counts reads by the rule; 0 when it gives none.
qint32 countOf(const QString& text, const NumberRule& rule);
// What to tell the user of a whole-number box whose number does not fit.
QString wholeRefusal(const QString& caption, const QString& text);
// An amount as a box shows it before anyone types: no symbol or separators, the locale's
// decimal point ("1200.5"), so that readAmount reads it back.
QString plainText(Db::Currency amount, const QLocale& locale = QLocale());

} // namespace TypedNumbers
