/*
 * Converts doubles, text and QVariants to the raw count of a Currency and back, and does the
 * checked arithmetic on it. Results beyond 64 bits raise DbError from the operators and from
 * fromDouble(), while fromString() and tryFromVariant() answer with no value. fromVariant() runs
 * tryFromVariant() first and turns its refusal of a value that is not Null into an error. Text
 * output goes through rounded(), so the digits printed follow the same half-to-even rule as the
 * arithmetic.
 */
#include "platform/db/Currency.h"

#include "platform/db/DbError.h"
#include "platform/db/NumberTypes.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace Db {
namespace {
[[noreturn]] void overflow()
{
    throw DbError(QStringLiteral("The amount is beyond the range of money the program keeps."));
}

// The built-in reports the overflow as it computes; signed overflow is undefined in C++, so
// testing the sum afterwards would be too late.
qint64 checkedAdd(qint64 a, qint64 b)
{
    qint64 r;
    if (__builtin_add_overflow(a, b, &r))
        overflow();
    return r;
}

qint64 checkedMul(qint64 a, qint64 b)
{
    qint64 r;
    if (__builtin_mul_overflow(a, b, &r))
        overflow();
    return r;
}

// 2^63 itself does not fit; every double below it does.
bool fitsRaw(double scaled)
{
    // NaN and infinities fail here too, so the cast to qint64 that follows is defined.
    return std::isfinite(scaled) && std::fabs(scaled) < 9223372036854775808.0;
}

quint64 magnitude(qint64 v)
{
    // The subtraction is unsigned: negating the smallest qint64 directly would overflow, whereas
    // this gives 2^63.
    return v < 0 ? 0 - quint64(v) : quint64(v);
}

constexpr qint64 powerOfTen(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// raw / divisor, rounded half to even.
qint64 divideHalfEven(qint64 raw, qint64 divisor)
{
    // Division truncates toward zero and the remainder takes the sign of raw. With divisor 100,
    // 12350 gives q 123 and r 50, a tie on an odd q, so 124; 12450 stays at 124.
    qint64 q = raw / divisor;
    const qint64 r = raw % divisor;
    // Taken from raw, not from q, which may be 0: -60 over 100 has q 0 and must become -1.
    const qint64 sign = raw < 0 ? -1 : 1;
    const quint64 twice = magnitude(r) * 2;
    if (twice > quint64(divisor) || (twice == quint64(divisor) && (q % 2 != 0)))
        q += sign;
    return q;
}

// Its initialiser runs the registration during static initialisation.
const bool kRegistered = (Currency::registerMetaType(), true);
} // namespace

void Currency::registerMetaType()
{
    static const bool done = [] {
        qRegisterMetaType<Currency>();
        QMetaType::registerConverter<Currency, double>(&Currency::toDouble);
        return true;
    }();
    Q_UNUSED(done);
    Q_UNUSED(kRegistered);
}

Currency Currency::fromDouble(double value)
{
    const double scaled = value * double(kScale);
    if (!fitsRaw(scaled))
        overflow();
    // The default rounding mode rounds ties to even.
    return fromRaw(qint64(std::nearbyint(scaled)));
}

std::optional<Currency> Currency::fromString(const QString& text)
{
    static const QRegularExpression number(QStringLiteral(R"(^([+-]?)(\d*)(?:\.(\d*))?$)"));
    const auto m = number.match(text.trimmed());
    // Both digit groups are optional in the pattern, so a lone sign or "." matches and has to be
    // turned away here.
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return std::nullopt;
    const QString whole = m.captured(2);
    QString decimals = m.captured(3);
    const QString rest = decimals.mid(4);
    // Padding on the right gives the digits their place: "5" becomes "5000", so "1.5" is 10000 +
    // 5000.
    decimals = decimals.left(4).leftJustified(4, QLatin1Char('0'));
    // Too many digits for the money range is no amount, as any other text that is not one.
    qint64 raw = 0;
    bool overflowed = false;
    // Appends digits to raw as raw * factor + digits. Once overflowed is set it stays set and no
    // further arithmetic is done.
    const auto shiftIn = [&](qint64 factor, qint64 digits) {
        overflowed = overflowed || __builtin_mul_overflow(raw, factor, &raw) ||
                     __builtin_add_overflow(raw, digits, &raw);
    };
    for (const QChar c : whole)
        shiftIn(10, c.digitValue());
    shiftIn(kScale, decimals.toLongLong());
    if (!rest.isEmpty()) {
        const int first = rest.at(0).digitValue();
        const bool beyondHalf = rest.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
        // raw still holds the magnitude, so both signs round alike: "0.00015" has raw 1, which is
        // odd, and becomes 2; "0.00005" stays 0; "0.000051" lies past the tie and becomes 1.
        if (first > 5 || (first == 5 && (beyondHalf || raw % 2 != 0)))
            shiftIn(1, 1);
    }
    if (overflowed)
        return std::nullopt;
    return fromRaw(m.captured(1) == QLatin1String("-") ? -raw : raw);
}

std::optional<Currency> Currency::tryFromVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // Taken over as it is, without a detour through double that could lose digits of a large
    // amount.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>();
    const int type = value.metaType().id();
    qint64 raw = 0;
    if (type == QMetaType::ULong || type == QMetaType::ULongLong) {
        // Above the signed range toLongLong() would wrap round to a negative amount.
        const qulonglong whole = value.toULongLong();
        if (whole > qulonglong(std::numeric_limits<qint64>::max()) ||
            __builtin_mul_overflow(qint64(whole), kScale, &raw))
            return std::nullopt;
        return fromRaw(raw);
    }
    if (isWholeNumberType(type)) {
        if (__builtin_mul_overflow(value.toLongLong(), kScale, &raw))
            return std::nullopt;
        return fromRaw(raw);
    }
    switch (type) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double scaled = value.toDouble() * double(kScale);
        // Tested before the call because fromDouble() would raise, and this method reports a
        // misfit as no value.
        if (!fitsRaw(scaled))
            return std::nullopt;
        return fromDouble(value.toDouble());
    }
    case QMetaType::QString:
        return fromString(value.toString());
    default:
        return std::nullopt;
    }
}

std::optional<Currency> Currency::fromVariant(const QVariant& value)
{
    // Null has to be sorted out first, since tryFromVariant() gives the same empty answer for Null
    // and for a refused value.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (auto amount = tryFromVariant(value))
        return amount;
    const int type = value.metaType().id();
    // A number is refused only for its size or for being NaN, hence the range message. Text with
    // too many digits gets the other message below.
    if (type == QMetaType::ULong || type == QMetaType::ULongLong || isWholeNumberType(type) ||
        type == QMetaType::Double || type == QMetaType::Float)
        overflow();
    throw DbError(QStringLiteral("A value that is not an amount of money was given for one."));
}

QString Currency::toSqlText() const
{
    QString text = toString(4);
    // Four decimals guarantee a '.', which stops the loop: "60.0000" shrinks to "60." and then
    // "60", keeping the zero of the whole part.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString Currency::toString(int decimals) const
{
    decimals = qBound(0, decimals, 4);
    const quint64 abs = magnitude(rounded(decimals).m_raw);
    QString text = QString::number(abs / quint64(kScale));
    if (decimals > 0) {
        // Padded to four digits so that leading zeros survive: raw 500 has the fraction "0500" and
        // prints as "0.05".
        const QString fraction =
            QStringLiteral("%1").arg(abs % quint64(kScale), 4, 10, QLatin1Char('0'));
        text += QLatin1Char('.') + fraction.left(decimals);
    }
    // An amount that rounds to zero loses its sign: -0.004 at two decimals is "0.00".
    return m_raw < 0 && abs != 0 ? QLatin1Char('-') + text : text;
}

Currency Currency::rounded(int decimals) const
{
    // Two decimals give divisor 100, four give 1, which leaves the amount unchanged. Multiplying
    // back is checked because rounding up near the limit can leave the range.
    const qint64 divisor = powerOfTen(4 - qBound(0, decimals, 4));
    return fromRaw(checkedMul(divideHalfEven(m_raw, divisor), divisor));
}

Currency Currency::operator-() const
{
    // The smallest qint64 has no positive counterpart.
    if (m_raw == std::numeric_limits<qint64>::min())
        overflow();
    return fromRaw(-m_raw);
}

Currency Currency::operator+(Currency other) const
{
    return fromRaw(checkedAdd(m_raw, other.m_raw));
}

Currency Currency::operator-(Currency other) const
{
    // Not written as adding the negation, which would raise for the smallest raw value even where
    // the difference fits.
    qint64 r;
    if (__builtin_sub_overflow(m_raw, other.m_raw, &r))
        overflow();
    return fromRaw(r);
}

Currency Currency::operator*(qint64 factor) const
{
    return fromRaw(checkedMul(m_raw, factor));
}

} // namespace Db
