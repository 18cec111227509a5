/*
 * Turns text typed by staff into money or 32-bit whole numbers, and words the messages shown when
 * that fails. Money goes through readAmount: it strips brackets, sign and currency symbol, checks
 * what is left against a pattern built from the locale, and has the digits scaled to cents. amount
 * and refusal both call it, so they agree on what is readable. Whole numbers are read as a double
 * first, then rounded and range-checked in one shared helper.
 */
#include "billing/TypedNumbers.h"

#include "billing/DecimalDigits.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace TypedNumbers {
namespace {

using Status = TypedAmount::Status;

// The most cents a Currency holds, whichever the sign.
constexpr qint64 kMostCents = std::numeric_limits<qint64>::max() / (Db::Currency::kScale / 100);

std::optional<qint32> roundedWhole(double value)
{
    // Both range comparisons below are false for NaN, so without this test NaN would reach the
    // cast, which is undefined for it.
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value); // the default rounding is half to even
    // Tested after rounding: 2147483647.4 still fits, while 2147483647.5 goes to 2147483648 and
    // gives no value.
    if (rounded < std::numeric_limits<qint32>::min() ||
        rounded > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(rounded);
}

// Takes `part` off the start (or the end) of the text when it is there.
bool take(QString& text, const QString& part, bool atStart)
{
    // Any text starts with an empty string, so an empty symbol or sign would otherwise count as
    // taken.
    if (part.isEmpty() || !(atStart ? text.startsWith(part) : text.endsWith(part)))
        return false;
    text = (atStart ? text.mid(part.size()) : text.chopped(part.size())).trimmed();
    return true;
}

QString groupPattern(const QLocale& locale)
{
    const QString group = locale.groupSeparator();
    QString pattern = QRegularExpression::escape(group);
    // A group separator no keyboard has is typed as a space.
    if (group == QStringLiteral("\u00a0") || group == QStringLiteral("\u202f"))
        pattern = QStringLiteral("[ %1]").arg(group);
    return pattern;
}

} // namespace

TypedAmount readAmount(const QString& text, const QLocale& locale)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return {Status::Blank, {}};
    const TypedAmount refused{Status::NotAnAmount, {}};

    bool negative = false;
    if (t.startsWith(u'(') && t.endsWith(u')')) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    const QString symbol = locale.currencySymbol();
    const QStringList minus{QStringLiteral("-"), locale.negativeSign(), QStringLiteral("\u2212")};
    bool symbolTaken = false;
    // Brackets count as the one sign allowed: in "(-5)" the minus stays in the text and the
    // pattern refuses it.
    bool signTaken = negative;
    // The sign and the symbol in either order, before the digits or after them.
    for (const bool atStart : {true, false}) {
        // Two rounds at each end allow for both orders: "-$5" loses its minus in the first and its
        // symbol in the second.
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

    // The grouped form is one alternative and plain digits the other, so in en_US "1,200" matches
    // but "12,00" and "0,200" do not.
    const QRegularExpression shape(
        QStringLiteral("^(?<whole>[1-9]\\d{0,2}(%1\\d{3})+|\\d*)(%2(?<fraction>\\d*))?$")
            .arg(groupPattern(locale), QRegularExpression::escape(locale.decimalPoint())));
    const QRegularExpressionMatch match = shape.match(t);
    if (!match.hasMatch())
        return refused;
    QString whole = match.captured(u"whole");
    const QString fraction = match.captured(u"fraction");
    // Both halves of the pattern may be empty, so a lone decimal point or a bare minus gets this
    // far.
    if (whole.isEmpty() && fraction.isEmpty())
        return refused;
    whole.remove(QRegularExpression(QStringLiteral("\\D")));
    // The digits go in without a point, with the power of ten that makes them cents: "12.5"
    // becomes 125 and 1, "12.505" becomes 12505 and -1.
    const std::optional<qint64> value =
        DecimalDigits::scaled(whole + fraction, 2 - int(fraction.size()));
    // The value has no sign yet, so one upper bound serves both signs and keeps the multiplication
    // below from overflowing.
    if (!value || *value > kMostCents)
        return {Status::TooLarge, {}};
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
    if (readAmount(text, locale).status == Status::TooLarge)
        return QStringLiteral("\"%1\" holds %2, which is more money than can be kept. Type a "
                              "smaller amount.")
            .arg(caption, text.trimmed());
    return QStringLiteral("\"%1\" holds \"%2\", which is not an amount of money. Type it as "
                          "money is written here, for example %3.")
        .arg(caption, text.trimmed(), locale.toCurrencyString(1234.5));
}

std::optional<qint32> whole(const QString& text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    // Text that is no number still yields a value, 0; a number out of range, such as 3000000000,
    // yields none.
    return ok ? roundedWhole(value) : 0;
}

std::optional<qint32> leadingWhole(const QString& text)
{
    return roundedWhole(leadingNumber(text));
}

double leadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

QString wholeRefusal(const QString& caption, const QString& text)
{
    return QStringLiteral("\"%1\" holds %2, which is more than can be kept. Type a number "
                          "between %3 and %4.")
        .arg(caption, text.trimmed(), QLocale().toString(std::numeric_limits<qint32>::min()),
             QLocale().toString(std::numeric_limits<qint32>::max()));
}

QString plainText(Db::Currency amount)
{
    QString text = amount.toSqlText();
    // Under de_DE a point is the group separator, so "1200.5" left as it is would be refused by
    // readAmount.
    text.replace(u'.', QLocale().decimalPoint());
    return text;
}

} // namespace TypedNumbers
