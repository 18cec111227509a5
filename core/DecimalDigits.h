// Exact decimal arithmetic for money and rates: a run of decimal digits scaled by a power of ten,
// and a quotient, each rounded half to even to a whole number, or nothing when the result does
// not fit in 64 bits.
#pragma once

#include <QString>
#include <optional>

namespace DecimalDigits {

// The whole number `digits` x 10^shift, rounded half to even ("12505", -1 gives 1250).
std::optional<qint64> scaled(const QString& digits, int shift);
// numerator / denominator rounded half to even; denominator above 0.
std::optional<qint64> quotient(__int128 numerator, __int128 denominator);

} // namespace DecimalDigits
