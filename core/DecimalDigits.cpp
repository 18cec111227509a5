/*
 * Both functions compute in 128-bit integers, so that a result is compared with the 64-bit limit
 * before it is narrowed, and both settle an exact half by whether the whole part is odd.
 */
#include "core/DecimalDigits.h"

#include <limits>

namespace DecimalDigits {
namespace {

constexpr __int128 kMost = std::numeric_limits<qint64>::max();

} // namespace

std::optional<qint64> scaled(const QString& digits, int shift)
{
    QString all = digits;
    const qsizetype drop = shift < 0 ? -qsizetype(shift) : 0;
    // Leading zeros give a short number enough digits to drop: "5" with shift -2 becomes "05",
    // keeps no digit and gives 0.
    if (drop > all.size())
        all.prepend(QString(drop - all.size(), QLatin1Char('0')));
    const qsizetype kept = all.size() - drop;
    __int128 value = 0;
    for (qsizetype i = 0; i < kept; ++i) {
        value = value * 10 + all[i].digitValue();
        // Checked at each step, since a value within kMost times ten still fits in 128 bits.
        if (value > kMost)
            return std::nullopt;
    }
    for (int i = 0; i < shift; ++i) {
        value *= 10;
        if (value > kMost)
            return std::nullopt;
    }
    if (drop > 0) {
        // The dropped digits round up beyond a half, and at exactly a half to the even number.
        const int first = all[kept].digitValue();
        bool beyondHalf = first > 5;
        for (qsizetype i = kept + 1; first == 5 && i < all.size(); ++i)
            beyondHalf = beyondHalf || all[i] != QLatin1Char('0');
        if (beyondHalf || (first == 5 && value % 2 != 0))
            ++value;
    }
    if (value > kMost)
        return std::nullopt;
    return qint64(value);
}

std::optional<qint64> quotient(__int128 numerator, __int128 denominator)
{
    const bool negative = numerator < 0;
    const __int128 magnitude = negative ? -numerator : numerator;
    __int128 whole = magnitude / denominator;
    // For -7 / 2, whole is 3 and twice is 2, equal to the denominator; 3 is odd, so the result is
    // -4.
    const __int128 twice = (magnitude % denominator) * 2;
    if (twice > denominator || (twice == denominator && whole % 2 != 0))
        ++whole;
    if (whole > kMost)
        return std::nullopt;
    return qint64(negative ? -whole : whole);
}

} // namespace DecimalDigits
