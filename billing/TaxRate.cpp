/*
 * Turns rates from text or binary numbers into whole counts of 10^-12 and works out tax in integer
 * arithmetic. fromDouble goes through text and fromText, so both sources end in the same decimal.
 * The three price functions build an exact 128-bit fraction and leave the single rounding to
 * centsOf, which throws when the result does not fit.
 */
#include "billing/TaxRate.h"

#include "core/DecimalDigits.h"
#include "platform/base/Error.h"
#include "platform/db/DbError.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace Billing {
namespace {

[[noreturn]] void overflow()
{
    throw Db::DbError(QStringLiteral("The tax is beyond the range of money the program keeps."));
}

// Ten-thousandths of whole cents: the quotient in cents; beyond the money range an error.
Db::Currency centsOf(__int128 numerator, __int128 denominator)
{
    // Reached when the rates included in a price add up to -100 % or less, where the division has
    // no meaning.
    if (denominator <= 0)
        overflow();
    // The extra 100 turns ten-thousandths into cents: 19.99 at 0.0825 is 199900 x 0.0825 / 100 =
    // 164.9175, so 165 cents.
    const std::optional<qint64> cents = DecimalDigits::quotient(numerator, denominator * 100);
    constexpr qint64 perCent = Db::Currency::kScale / 100;
    // Tested before the multiplication below, which could otherwise overflow.
    if (!cents || *cents > std::numeric_limits<qint64>::max() / perCent ||
        *cents < std::numeric_limits<qint64>::min() / perCent)
        overflow();
    return Db::Currency::fromRaw(*cents * perCent);
}

} // namespace

std::optional<TaxRate> TaxRate::fromText(const QString& text)
{
    static const QRegularExpression shape(
        QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d{1,4}))?$"));
    const QRegularExpressionMatch match = shape.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QString whole = match.captured(2);
    const QString fraction = match.captured(3);
    // The pattern also matches an empty text and a lone point, which hold no digits and must not
    // pass as a rate of 0.
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // The digits are read as one whole number and then shifted: "0.0825" gives 00825 with a shift
    // of 12 - 4 = 8, which is 82,500,000,000.
    const int exponent = match.captured(4).isEmpty() ? 0 : match.captured(4).toInt();
    // kScale is 10^12.
    const std::optional<qint64> scaled =
        DecimalDigits::scaled(whole + fraction, 12 + exponent - int(fraction.size()));
    if (!scaled)
        return std::nullopt;
    return fromScaled(match.captured(1) == QLatin1String("-") ? -*scaled : *scaled);
}

TaxRate TaxRate::fromDouble(double value)
{
    if (!std::isfinite(value))
        overflow();
    const std::optional<TaxRate> rate =
        fromText(QString::number(value, 'g', QLocale::FloatingPointShortest));
    if (!rate)
        overflow();
    return *rate;
}

QString TaxRate::toText() const
{
    const bool negative = m_scaled < 0;
    // The magnitude of the most negative value still fits once widened.
    const __int128 magnitude = negative ? -__int128(m_scaled) : __int128(m_scaled);
    const qint64 whole = qint64(magnitude / kScale);
    // The padding keeps the zeros after the point: the remainder 82500000000 becomes 082500000000
    // and, once trimmed, 0825.
    QString fraction = QString::number(qint64(magnitude % kScale)).rightJustified(12, u'0');
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    QString text = QString::number(whole);
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return negative ? u'-' + text : text;
}

TaxRate TaxRate::operator+(TaxRate other) const
{
    qint64 sum = 0;
    if (__builtin_add_overflow(m_scaled, other.m_scaled, &sum))
        overflow();
    return fromScaled(sum);
}

Db::Currency TaxRate::onExclusive(Db::Currency price, TaxRate rate)
{
    return centsOf(__int128(price.raw()) * rate.m_scaled, kScale);
}

// Divides by all the rates together, not by this one alone: in 108.00 with rates of 5 % and 3 %,
// the shares are 5.00 and 3.00.
Db::Currency TaxRate::withinInclusive(Db::Currency price, TaxRate rate, TaxRate total)
{
    return centsOf(__int128(price.raw()) * rate.m_scaled, __int128(kScale) + total.m_scaled);
}

// Rounds the sum once, so it can differ from adding taxes rounded one by one: 1.09 with twice 5 %
// gives 1.20 here, but 1.09 + 0.05 + 0.05 is 1.19.
Db::Currency TaxRate::addedTo(Db::Currency price, TaxRate total)
{
    return centsOf(__int128(price.raw()) * (__int128(kScale) + total.m_scaled), kScale);
}

} // namespace Billing
