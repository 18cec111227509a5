// A tax rate as the decimal it was typed as (0.0825 is 8.25 %), held as a whole count of
// 10^-12, and the tax worked out from it exactly, rounded once to whole cents. No binary
// fraction ever comes between a stored rate and a tax amount.
#pragma once

#include "platform/db/Currency.h"

#include <QString>
#include <compare>
#include <optional>

namespace Billing {

class TaxRate
{
public:
    static constexpr qint64 kScale = 1'000'000'000'000;

    constexpr TaxRate() = default;
    static constexpr TaxRate fromScaled(qint64 scaled)
    {
        TaxRate rate;
        rate.m_scaled = scaled;
        return rate;
    }
    // Plain decimal text with a point whatever the locale, or in exponent form ("0.075",
    // "1E-05"); digits beyond 10^-12 round half to even. No value for anything else or a rate
    // beyond the range.
    static std::optional<TaxRate> fromText(const QString& text);
    // A rate the database holds as a binary number: the shortest decimal that reads back to it,
    // which is the decimal it was written from. A DbError when it is out of range.
    static TaxRate fromDouble(double value);

    constexpr qint64 scaled() const { return m_scaled; }
    // Plain decimal with a point and no exponent: "0.0825", "0.00001", "0".
    QString toText() const;

    TaxRate operator+(TaxRate other) const;
    TaxRate& operator+=(TaxRate other) { return *this = *this + other; }

    friend constexpr bool operator==(TaxRate a, TaxRate b) = default;
    friend constexpr auto operator<=>(TaxRate a, TaxRate b) = default;

    // The tax of `rate` on a price given without tax: price x rate.
    static Db::Currency onExclusive(Db::Currency price, TaxRate rate);
    // The tax of `rate` contained in a price that includes all the line's rates `total`:
    // price x rate / (1 + total).
    static Db::Currency withinInclusive(Db::Currency price, TaxRate rate, TaxRate total);
    // A price without tax with all the rates `total` added: price x (1 + total).
    static Db::Currency addedTo(Db::Currency price, TaxRate total);

private:
    qint64 m_scaled = 0;
};

} // namespace Billing
