/*
 * Reads typed money, rates, counts and decimals, and turns values and refusals back into text. The
 * money, percent and count readers trim the text, strip signs and marks, and let numberDigits()
 * check the rest against the locale; its digits are then scaled as integers, so these readers
 * never go through a double. read() picks the reader by the rule's kind and folds its result into
 * one TypedNumber. refusalAt() runs the same reader again to learn why a text was refused, so the
 * two must be given the same rule and locale.
 */
#include "core/TypedNumbers.h"

#include "core/DecimalDigits.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace TypedNumbers {
namespace {

using Status = TypedAmount::Status;

// The most cents one typed amount may be, whichever the sign: a trillion, beyond any school's
// money and far enough below what a Currency holds that the totals, balances and change made of
// typed amounts always fit.
constexpr qint64 kMostCents = 100'000'000'000'000;

std::optional<qint32> roundedWhole(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // So 2.5 gives 2 and 3.5 gives 4. The range is tested on the rounded value and before the
    // cast, because converting a double that does not fit an integer is undefined.
    const double rounded = std::nearbyint(value); // the default rounding is half to even
    if (rounded < std::numeric_limits<qint32>::min() ||
        rounded > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(rounded);
}

// How much of the text its leading number takes, spaces before it included; 0 when it begins
// with none. The number is written with a point whatever the locale ("12.5 days", "1e2").
qsizetype leadingNumberLength(const QString& text)
{
    // Takes "5." and ".5" but not a lone point. In "1e2 x" it takes three characters, in "1e" only
    // one, since an exponent needs a digit.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.capturedLength() : 0;
}

// How much of a typed text its leading number takes, as leadingNumberLength but without an
// exponent, and only when the number stands alone or a space sets it off from the words after
// it ("2.5 points"); 0 otherwise ("1e3", "2.5x").
qsizetype typedNumberLength(const QString& text)
{
    // Giving back digits cannot rescue "2.5x": whatever shorter number is tried, the next
    // character is neither a space nor the end.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?=\\s|$)"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.capturedLength() : 0;
}

// Takes `part` off the start (or the end) of the text when it is there.
bool take(QString& text, const QString& part, bool atStart)
{
    // Every text starts and ends with an empty part, so without the first test a locale with no
    // currency symbol would count one as taken.
    if (part.isEmpty() || !(atStart ? text.startsWith(part) : text.endsWith(part)))
        return false;
    // Trimmed after each piece, so that the next one is found in a text such as "- $ 5".
    text = (atStart ? text.mid(part.size()) : text.chopped(part.size())).trimmed();
    return true;
}

QString groupPattern(const QLocale& locale)
{
    const QString group = locale.groupSeparator();
    // Escaped because some locales group with a point, which would otherwise match any character.
    QString pattern = QRegularExpression::escape(group);
    // A group separator no keyboard has is typed as a space.
    if (group == QStringLiteral("\u00a0") || group == QStringLiteral("\u202f"))
        pattern = QStringLiteral("[ %1]").arg(group);
    return pattern;
}

// The sign of a negative as it may be typed.
QStringList minusSigns(const QLocale& locale)
{
    // The locale's own sign may repeat one of the others; that does no harm, as callers stop at
    // the first that fits.
    return {QStringLiteral("-"), locale.negativeSign(), QStringLiteral("\u2212")};
}

// Takes a minus off the start of the text; true when there was one.
bool takeLeadingMinus(QString& text, const QLocale& locale)
{
    for (const QString& sign : minusSigns(locale)) {
        if (take(text, sign, true))
            return true;
    }
    return false;
}

// The digits of a number typed in the locale's way, groups optional; nothing when the text is
// no such number.
struct NumberDigits
{
    // Digits only, with the group separators already removed; may be empty, as for ".5".
    QString whole;
    // As typed, with trailing zeros. Its length tells the readers how far to scale: "12.50" gives
    // "12" and "50".
    QString fraction;
};

std::optional<NumberDigits> numberDigits(const QString& text, const QLocale& locale, bool groups,
                                         bool fraction)
{
    // Grouping must be complete: with a comma as separator "1,234,567" fits, while "12,34" and
    // "0,123" do not. Plain digits without any separator fit the other branch.
    const QString grouped =
        groups ? QStringLiteral("[1-9]\\d{0,2}(%1\\d{3})+|").arg(groupPattern(locale)) : QString();
    // The point and the digits after it are each optional, so "5", "5." and ".5" all fit.
    const QString decimals = fraction ? QStringLiteral("(%1(?<fraction>\\d*))?")
                                            .arg(QRegularExpression::escape(locale.decimalPoint()))
                                      : QString();
    const QRegularExpression shape(QStringLiteral("^(?<whole>%1\\d*)%2$").arg(grouped, decimals));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    NumberDigits digits{match.captured(u"whole"), match.captured(u"fraction")};
    // With every part optional, the pattern also fits an empty text and a lone decimal point;
    // neither is a number.
    if (digits.whole.isEmpty() && digits.fraction.isEmpty())
        return std::nullopt;
    digits.whole.remove(QRegularExpression(QStringLiteral("\\D")));
    return digits;
}

} // namespace

TypedAmount readAmount(const QString& text, const QLocale& locale)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return {Status::Blank, {}};
    const TypedAmount refused{Status::NotAnAmount, {}};

    bool negative = false;
    // Accounting style: "(5)" is minus 5.
    if (t.startsWith(u'(') && t.endsWith(u')')) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    const QString symbol = locale.currencySymbol();
    const QStringList minus = minusSigns(locale);
    // Symbol and sign are each taken once at most. A second one, as in "--5", stays in the text
    // and makes numberDigits() refuse it.
    bool symbolTaken = false;
    // Parentheses already count as the sign, so "(-5)" is refused and not read as a double
    // negative.
    bool signTaken = negative;
    // The sign and the symbol in either order, before the digits or after them.
    for (const bool atStart : {true, false}) {
        // Two rounds at each end cover both orders: "-$5" loses the minus in the first round and
        // the symbol in the second, "$-5" the other way round.
        for (int round = 0; round < 2; ++round) {
            if (!symbolTaken && take(t, symbol, atStart)) {
                symbolTaken = true;
                continue;
            }
            for (const QString& sign : minus) {
                if (!signTaken && take(t, sign, atStart)) {
                    signTaken = negative = true;
                    break;
                }
            }
        }
    }

    const std::optional<NumberDigits> digits = numberDigits(t, locale, true, true);
    if (!digits)
        return refused;
    const QString& whole = digits->whole;
    const QString& fraction = digits->fraction;
    // The power of ten makes up for the decimals typed: "12.5" gives the digits "125" and the
    // power 1, so 1250 cents.
    const std::optional<qint64> value =
        DecimalDigits::scaled(whole + fraction, 2 - int(fraction.size()));
    // The magnitude is compared before the sign is applied, so the limit is the same both ways,
    // and exactly kMostCents still passes.
    if (!value || *value > kMostCents)
        return {Status::TooLarge, {}};
    // Cents become the raw units a Currency counts in, kScale of them to one whole unit of money.
    const qint64 raw = *value * (Db::Currency::kScale / 100);
    return {Status::Amount, Db::Currency::fromRaw(negative ? -raw : raw)};
}

std::optional<Db::Currency> amount(const QString& text, const QLocale& locale)
{
    const TypedAmount typed = readAmount(text, locale);
    if (!typed.readable())
        return std::nullopt;
    return typed.value;
}

QString refusal(const QString& caption, const QString& text, const QLocale& locale)
{
    return refusalAt(boxPlace(caption), text, NumberRule::money(), locale);
}

TypedPercent readPercent(const QString& text, const QLocale& locale, int mostPercent)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return {TypedPercent::Status::Blank, 0};
    const TypedPercent refused{TypedPercent::Status::NotARate, 0};
    const TypedPercent outOfRange{TypedPercent::Status::OutOfRange, 0};
    // At most one percent mark goes: the second take() runs only when the first found nothing, so
    // "5 %%" is refused.
    take(t, QStringLiteral("%"), false) || take(t, locale.percent(), false);
    const bool negative = takeLeadingMinus(t, locale);
    // Groups are not allowed in a rate, so "1,234" is refused where the comma separates groups.
    const std::optional<NumberDigits> digits = numberDigits(t, locale, false, true);
    if (!digits)
        return refused;
    // Percent to a fraction: two places more, then the rate's twelve.
    const std::optional<qint64> scaled =
        DecimalDigits::scaled(digits->whole + digits->fraction, 10 - int(digits->fraction.size()));
    // For "7.25" the digits "725" and the power 10 - 2 = 8 give 72,500,000,000. When scaling gives
    // no value, the text is reported as out of range, not as unreadable.
    if (!scaled)
        return outOfRange;
    // "-0" is accepted as a rate of 0. Other negatives are out of range, so that refusalAt() names
    // the allowed range instead of calling the text no percentage.
    if (negative)
        return *scaled == 0 ? TypedPercent{TypedPercent::Status::Rate, 0} : outOfRange;
    // The limit itself is allowed: with mostPercent at 100, "100" passes.
    if (*scaled > qint64(mostPercent) * (kRateScale / 100))
        return outOfRange;
    return {TypedPercent::Status::Rate, *scaled};
}

QString percentText(qint64 scaled, const QLocale& locale)
{
    // The fraction's twelve places are the percent's ten.
    constexpr qint64 perPercent = kRateScale / 100;
    // For 72,500,000,000 the whole part is 7 and the rest 2,500,000,000, which loses its trailing
    // zeros and leaves "7.25 %" where the decimal sign is a point.
    const qint64 magnitude = scaled < 0 ? -scaled : scaled;
    QString text = QString::number(magnitude / perPercent);
    // The padding keeps leading zeros: without it a rest of 500,000,000 would show as .5 instead
    // of .05.
    QString places = QString::number(magnitude % perPercent).rightJustified(10, u'0');
    while (places.endsWith(u'0'))
        places.chop(1);
    if (!places.isEmpty())
        text += locale.decimalPoint() + places;
    return (scaled < 0 ? locale.negativeSign() : QString()) + text + QStringLiteral(" %");
}

TypedCount readCount(const QString& text, const QLocale& locale, const CountRange& range)
{
    QString t = text.trimmed();
    const TypedCount refused{TypedCount::Status::NotACount, 0, false};
    // A missing required count has the same status as an unreadable one; refusalAt() tells them
    // apart by looking at the text.
    if (t.isEmpty())
        return range.required ? refused : TypedCount{TypedCount::Status::Blank, 0, false};
    bool trimmedWords = false;
    // The whole text is tried first, so that "1 234" stays one number where groups are set off by
    // a space and is not cut down to 1.
    if (range.leading && !numberDigits(t, locale, true, false)) {
        // "3 shirts": the first word is the count.
        static const QRegularExpression firstWord(QStringLiteral("^(\\S+)\\s+\\S"));
        const QRegularExpressionMatch match = firstWord.match(t);
        if (!match.hasMatch())
            return refused;
        // The word taken still has to pass the checks below, so "three shirts" is refused.
        t = match.captured(1);
        trimmedWords = true;
    }
    const bool negative = takeLeadingMinus(t, locale);
    const std::optional<NumberDigits> digits = numberDigits(t, locale, true, false);
    if (!digits)
        return refused;
    const std::optional<qint64> magnitude = DecimalDigits::scaled(digits->whole, 0);
    const TypedCount outOfRange{TypedCount::Status::OutOfRange, 0, trimmedWords};
    if (!magnitude)
        return outOfRange;
    // The signed value is compared with the limits in 64 bits, before it is narrowed to qint32.
    const qint64 value = negative ? -*magnitude : *magnitude;
    if (value < range.least || value > range.most)
        return outOfRange;
    return {TypedCount::Status::Count, qint32(value), trimmedWords};
}

std::optional<qint32> count(const QString& text, const CountRange& range, const QLocale& locale)
{
    const TypedCount typed = readCount(text, locale, range);
    if (!typed.readable())
        return std::nullopt;
    return typed.value;
}

TypedNumber read(const QString& text, const NumberRule& rule, const QLocale& locale)
{
    // Value and shown text are set only when a number was read. A blank or refused text leaves
    // them unset, so callers test `readable` and `blank` before using the value.
    TypedNumber number;
    switch (rule.kind) {
    case NumberRule::Kind::Money: {
        const TypedAmount typed = readAmount(text, locale);
        number.readable = typed.readable();
        number.blank = typed.status == TypedAmount::Status::Blank;
        if (typed.status == TypedAmount::Status::Amount) {
            number.value = QVariant::fromValue(typed.value);
            number.shown = plainText(typed.value, locale);
        }
        break;
    }
    case NumberRule::Kind::Percent: {
        const TypedPercent typed = readPercent(text, locale, rule.mostPercent);
        number.readable = typed.readable();
        number.blank = typed.status == TypedPercent::Status::Blank;
        if (typed.status == TypedPercent::Status::Rate) {
            // This is the scaled integer, not a fraction: TypedCells divides it by kRateScale
            // before storing it, and editText() expects that fraction.
            number.value = typed.scaled;
            number.shown = percentText(typed.scaled, locale);
        }
        break;
    }
    case NumberRule::Kind::Count: {
        const TypedCount typed = readCount(text, locale, rule.count);
        number.readable = typed.readable();
        number.blank = typed.status == TypedCount::Status::Blank;
        number.trimmed = typed.trimmed;
        if (typed.status == TypedCount::Status::Count) {
            number.value = typed.value;
            number.shown = QString::number(typed.value);
        }
        break;
    }
    case NumberRule::Kind::Decimal: {
        const QString t = text.trimmed();
        // This kind has no blank state: an empty text has length 0 and is refused.
        const qsizetype length = typedNumberLength(t);
        const double value = length > 0 ? t.left(length).toDouble() : 0.0;
        // The pattern lets a minus and any number of digits through, so negative and infinite
        // values are turned away here.
        number.readable =
            length > 0 && std::isfinite(value) && value >= 0 && value <= rule.mostDecimal;
        if (number.readable) {
            number.value = value;
            number.shown = QString::number(value);
            // "2.5 points" uses 3 of its 10 characters, so it counts as trimmed.
            number.trimmed = length < t.size();
        }
        break;
    }
    }
    return number;
}

QString editText(const QVariant& value, const NumberRule& rule, const QLocale& locale)
{
    if (!value.isValid() || value.isNull())
        return {};
    // A refused text is kept in its cell as a string, and comes back for editing exactly as typed.
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    // A value that does not convert to its rule's type leaves the switch and is shown by its own
    // toString().
    switch (rule.kind) {
    case NumberRule::Kind::Money:
        if (const auto money = Db::Currency::tryFromVariant(value))
            return plainText(*money, locale);
        break;
    case NumberRule::Kind::Percent: {
        bool ok = false;
        // Here the rate is a fraction: 0.0725 becomes 72,500,000,000 and then "7.25 %". The bound
        // below keeps llround() within a qint64, since 9.0e6 times kRateScale is 9.0e18 and the
        // type ends near 9.22e18.
        const double fraction = value.toDouble(&ok);
        // Twelve places of a fraction are every digit a rate is kept with.
        if (ok && std::isfinite(fraction) && std::abs(fraction) < 9.0e6)
            return percentText(std::llround(fraction * double(kRateScale)), locale);
        break;
    }
    case NumberRule::Kind::Count: {
        bool ok = false;
        const qlonglong whole = value.toLongLong(&ok);
        if (ok)
            return QString::number(whole);
        break;
    }
    case NumberRule::Kind::Decimal: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        // The shortest digits that read back as the same double, so 0.1 shows as "0.1" without a
        // tail of rounding digits.
        if (ok && std::isfinite(number))
            return QString::number(number, 'g', QLocale::FloatingPointShortest);
        break;
    }
    }
    return value.toString();
}

namespace {

// "a whole number from 1 to 3,650"; a limit in the billions (what a whole number can hold) is
// told in words, since its ten digits mean nothing to the user, yet a number above it is refused.
QString wholeNumberRange(const CountRange& range, const QLocale& locale)
{
    constexpr qint32 kBillion = 1'000'000'000;
    // The whole division drops the rest: a limit of 2,147,483,647 is told as "about 2 billion".
    if (range.most >= kBillion)
        return QStringLiteral("a whole number from %1 to about %2 billion")
            .arg(locale.toString(range.least), locale.toString(range.most / kBillion));
    return QStringLiteral("a whole number from %1 to %2")
        .arg(locale.toString(range.least), locale.toString(range.most));
}

} // namespace

QString refusalAt(const QString& place, const QString& text, const NumberRule& rule,
                  const QLocale& locale)
{
    // The typed text may itself contain "%1" or "%2". The messages below therefore pass place and
    // text in a single arg() call, which does not replace markers inside inserted text.
    const QString typed = text.trimmed();
    switch (rule.kind) {
    case NumberRule::Kind::Money:
        if (readAmount(text, locale).status == Status::TooLarge)
            return QStringLiteral("%1 holds %2, which is more money than can be kept. Type a "
                                  "smaller amount.")
                .arg(place, typed);
        return QStringLiteral("%1 holds \"%2\", which is not an amount of money. Type it as "
                              "money is written here, for example %3.")
            .arg(place, typed, locale.toCurrencyString(1234.5));
    case NumberRule::Kind::Percent:
        if (readPercent(text, locale, rule.mostPercent).status == TypedPercent::Status::OutOfRange)
            return QStringLiteral("%1 holds %2, which is not a rate from 0 % to %3 %. Type a "
                                  "rate in that range.")
                .arg(place, typed, locale.toString(rule.mostPercent));
        return QStringLiteral("%1 holds \"%2\", which is not a percentage. Type the rate as "
                              "a number, for example %3 or %4 %.")
            .arg(place, typed, locale.toString(7), locale.toString(7.25));
    case NumberRule::Kind::Count:
        // Tested before the reader is asked, because readCount() would answer NotACount and the
        // message would quote an empty text.
        if (typed.isEmpty())
            return QStringLiteral("%1 is empty. Type %2.")
                .arg(place, wholeNumberRange(rule.count, locale));
        if (readCount(text, locale, rule.count).status == TypedCount::Status::OutOfRange)
            return QStringLiteral("%1 holds %2, which is outside what it takes. Type %3.")
                .arg(place, typed, wholeNumberRange(rule.count, locale));
        return QStringLiteral("%1 holds \"%2\", which is not a whole number. Type %3.")
            .arg(place, typed, wholeNumberRange(rule.count, locale));
    case NumberRule::Kind::Decimal:
        // A number was found, so it was the range that refused it.
        if (typedNumberLength(typed) > 0)
            return QStringLiteral("%1 holds %2, which is outside what it takes. Type a number "
                                  "from 0 to %3.")
                .arg(place, typed, QString::number(rule.mostDecimal));
        return QStringLiteral("%1 holds \"%2\", which is not a number. Type a number such as 1 "
                              "or 2.5.")
            .arg(place, typed);
    }
    return {};
}

QString boxPlace(const QString& caption)
{
    return QStringLiteral("\"%1\"").arg(caption);
}

QString cellPlace(const QString& columnCaption, int row)
{
    // Grid rows count from 0, the user's from 1.
    return QStringLiteral("\"%1\" in row %2").arg(columnCaption).arg(row + 1);
}

QString cellPlace(const QString& columnCaption, const QString& rowName)
{
    return QStringLiteral("\"%1\" of \"%2\"").arg(columnCaption, rowName);
}

std::optional<qint32> leadingWhole(const QString& text)
{
    // A text without a leading number gives 0, not an empty result; that is kept for numbers
    // beyond a qint32, such as "1e12".
    return roundedWhole(leadingNumber(text));
}

double leadingNumber(const QString& text)
{
    const qsizetype length = leadingNumberLength(text);
    // A number beyond a double is infinite, for the rounding readers to refuse.
    return length > 0 ? text.left(length).toDouble() : 0.0;
}

qint32 countOf(const QString& text, const NumberRule& rule)
{
    // A blank or refused text has no value and comes out as 0; use read() where that must be told
    // from a typed 0.
    return read(text, rule).value.toInt();
}

QString plainText(Db::Currency amount, const QLocale& locale)
{
    QString text = amount.toSqlText();
    // Only the point is exchanged; no currency symbol or group separator is added here.
    text.replace(u'.', locale.decimalPoint());
    return text;
}

} // namespace TypedNumbers
