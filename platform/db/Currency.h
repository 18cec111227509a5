// Money as a signed 64-bit count of ten-thousandths, so every cent is
// exact. The database stores money as REAL; it becomes a Currency on the way out, rounded half
// to even to four decimals, and never travels through C++ as a double.
#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <optional>

namespace Db {

class Currency
{
public:
    static constexpr qint64 kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(qint64 tenThousandths)
    {
        Currency c;
        c.m_raw = tenThousandths;
        return c;
    }
    // Rounds half to even to four decimals (59.99999999997 -> 60.0000); DbError
    // when the value does not fit, or is not a number.
    static Currency fromDouble(double value);
    // "12.50", "-0.0001", "+3", ".5": digits with an optional sign and '.' whatever the locale.
    // More than four decimals round half to even. No value for anything else.
    static std::optional<Currency> fromString(const QString& text);
    // A value read from the database or carried in a QVariant: Currency, numbers and numeric
    // text. No value for Null; DbError for anything else.
    static std::optional<Currency> fromVariant(const QVariant& value);
    // As fromVariant, but no value instead of an error, where a value that is no amount is normal.
    static std::optional<Currency> tryFromVariant(const QVariant& value);

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / double(kScale); }
    // Plain decimal with '.' and no exponent, trailing zeros dropped: "12.5", "-0.0001", "60".
    QString toSqlText() const;
    // Fixed decimals (0..4) with '.', rounded half to even: toString(2) of 12.5 is "12.50".
    QString toString(int decimals = 2) const;

    // Half to even at 0..4 decimals; roundCents() is the money rule for every comparison.
    Currency rounded(int decimals) const;
    Currency roundCents() const { return rounded(2); }

    bool isZero() const { return m_raw == 0; }

    // Lets a QVariant carry a Currency and convert it with toDouble(), as the statement binder
    // does. Runs at start-up; calling it again is harmless.
    static void registerMetaType();

    Currency operator-() const;
    Currency operator+(Currency other) const;
    Currency operator-(Currency other) const;
    Currency operator*(qint64 factor) const;
    Currency& operator+=(Currency other) { return *this = *this + other; }
    Currency& operator-=(Currency other) { return *this = *this - other; }

    friend constexpr bool operator==(Currency a, Currency b) = default;
    friend constexpr auto operator<=>(Currency a, Currency b) = default;

private:
    qint64 m_raw = 0;
};

} // namespace Db

Q_DECLARE_METATYPE(Db::Currency)
