// Currency: exact ten-thousandths, rounding half to even as CCur does, locale-free SQL text,
// and the QVariant conversion the statement binder relies on.
#include "platform/db/Currency.h"

#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "tests/support/TalvoraTest.h"

#include <QLocale>
#include <limits>

using namespace Db;

namespace {

// The raw value counts ten-thousandths, so 12.5 is 125000. Ties are tested with numbers that
// binary holds exactly: 1.03125 gives 10312.5 and goes to the even 10312, while 1.09375 gives
// 10937.5 and goes to 10938.
TEST(CurrencyTest, FromDoubleRoundsHalfToEvenAtFourDecimals)
{
    const struct
    {
        double value;
        qint64 raw;
    } cases[] = {
        {59.99999999997, 600000}, // a floating sum reads as 60.0000
        {0.8 - (0.7 + 0.1), 0},   // residue of a money difference
        {12.5, 125000},
        {-0.0001, -1},
        {1.03125, 10312}, // exact tie in binary: to even, down
        {1.09375, 10938}, // exact tie: to even, up
        {-1.03125, -10312},
        {0.00001, 0},
        {-123456789.98766, -1234567899877},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Currency::fromDouble(c.value).raw(), c.raw);
    }
    // A signed 64-bit count of ten-thousandths ends near 922 million million units, so 1e15 does
    // not fit. It raises, as NaN does, since neither has a usable amount.
    EXPECT_THROW(Currency::fromDouble(1e15), DbError);
    EXPECT_THROW(Currency::fromDouble(-1e300), DbError);
    EXPECT_THROW(Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()), DbError);
}

TEST(CurrencyTest, FromStringIsLocaleFreeAndExact)
{
    const struct
    {
        const char* text;
        // No value stands for text that must be refused, including a number too large to hold;
        // fromString() reports both without throwing.
        std::optional<qint64> raw;
    } cases[] = {
        {"12.50", 125000},     {"-0.0001", -1},
        {"+3", 30000},         {".5", 5000},
        {" 7 ", 70000},        {"1.00005", 10000},
        {"1.00015", 10002},    {"1.000051", 10001},
        {"-2.00025", -20002},  {"0", 0},
        {"", std::nullopt},    {".", std::nullopt},
        {"abc", std::nullopt}, {"1,5", std::nullopt},
        {"1e5", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Digits after the fourth decimal are all weighed: 1.00005 is a tie and goes to the even
        // 10000, but 1.000051 lies just above it and gives 10001.
        const auto parsed = Currency::fromString(QString::fromUtf8(c.text));
        ASSERT_EQ(parsed.has_value(), c.raw.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->raw(), *c.raw);
        }
    }
}

TEST(CurrencyTest, SqlTextIsPlainDecimalWhateverTheLocale)
{
    const QLocale previous;
    // A German locale writes 12.5 as "12,5", which SQL would read as two values. The default
    // applies to the whole process, so it is put back at the end.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct
    {
        qint64 raw;
        const char* text;
    } cases[] = {
        {125000, "12.5"},
        {-1, "-0.0001"},
        {600000, "60"},
        {0, "0"},
        {12345678, "1234.5678"},
        {9000000000000000000, "900000000000000"},
        {std::numeric_limits<qint64>::min(), "-922337203685477.5808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The lowest raw value has no positive counterpart in 64 bits, so its text cannot be made
        // by simply negating it first. An EXPECT, unlike an ASSERT, lets the test go on to restore
        // the locale after a failure.
        EXPECT_EQ(Currency::fromRaw(c.raw).toSqlText(), QString::fromUtf8(c.text));
    }
    QLocale::setDefault(previous);
}

TEST(CurrencyTest, RoundingToCentsIsHalfToEven)
{
    const struct
    {
        const char* value;
        int decimals;
        const char* expected;
    } cases[] = {
        {"2.345", 2, "2.34"},  {"2.355", 2, "2.36"}, {"-2.345", 2, "-2.34"},
        {"2.3451", 2, "2.35"}, {"2.5", 0, "2"},      {"3.5", 0, "4"},
        {"-0.004", 2, "0.00"}, {"12.5", 2, "12.50"}, {"1.23456", 4, "1.2346"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const Currency value = *Currency::fromString(QString::fromUtf8(c.value));
        // 2.345 is raw 23450, halfway between 234 and 235 cents, and goes to the even 234. The
        // text is padded to the decimals asked for, and -0.004 loses its minus sign when it
        // becomes zero.
        EXPECT_EQ(value.toString(c.decimals), QString::fromUtf8(c.expected));
        EXPECT_EQ(value.rounded(c.decimals), *Currency::fromString(QString::fromUtf8(c.expected)));
    }
    EXPECT_EQ(Currency::fromRaw(23450).roundCents().raw(), 23400);
}

TEST(CurrencyTest, ArithmeticIsExactAndRefusesOverflow)
{
    const Currency a = *Currency::fromString(QStringLiteral("0.7"));
    const Currency b = *Currency::fromString(QStringLiteral("0.1"));
    const Currency paid = *Currency::fromString(QStringLiteral("0.8"));
    // In doubles this difference leaves a tiny residue; here it is 8000 - (7000 + 1000), exactly
    // zero.
    EXPECT_TRUE((paid - (a + b)).isZero());
    EXPECT_EQ(a + b, paid);
    EXPECT_LT(b, a);
    EXPECT_GT(-b, -a);
    EXPECT_EQ((b * 3).toSqlText(), QStringLiteral("0.3"));
    Currency sum;
    sum += a;
    sum -= b;
    EXPECT_EQ(sum.toSqlText(), QStringLiteral("0.6"));

    const Currency max = Currency::fromRaw(std::numeric_limits<qint64>::max());
    EXPECT_THROW(max + Currency::fromRaw(1), DbError);
    // -max is one above the lowest value, so taking away 2 goes one too far, while taking away 1
    // would still fit.
    EXPECT_THROW(-max - Currency::fromRaw(2), DbError);
    EXPECT_THROW(max * 2, DbError);
    EXPECT_THROW(-Currency::fromRaw(std::numeric_limits<qint64>::min()), DbError);
}

TEST(CurrencyTest, FromVariantReadsStoredValues)
{
    // Only a missing value gives an empty result. Text that is no number raises instead, so bad
    // data is not mistaken for an empty field.
    EXPECT_FALSE(Currency::fromVariant(QVariant()).has_value());
    EXPECT_EQ(Currency::fromVariant(59.99999999997)->raw(), 600000);
    EXPECT_EQ(Currency::fromVariant(qlonglong(3))->raw(), 30000);
    EXPECT_EQ(Currency::fromVariant(QStringLiteral("12.5"))->raw(), 125000);
    EXPECT_EQ(Currency::fromVariant(QVariant::fromValue(Currency::fromRaw(7)))->raw(), 7);
    EXPECT_THROW(Currency::fromVariant(QStringLiteral("abc")), DbError);
    // Bytes are refused by their type, even when they hold digits.
    EXPECT_THROW(Currency::fromVariant(QByteArray("12")), DbError);
}

TEST(CurrencyTest, FromVariantTakesEveryIntegerType)
{
    // long and ulong are metatypes of their own, even where they are as wide as the 64-bit ones,
    // so a conversion that checks type ids has to know each of them.
    const QVariant wholes[] = {QVariant(int(-3)),
                               QVariant(uint(3)),
                               QVariant::fromValue(long(-3)),
                               QVariant::fromValue(ulong(3)),
                               QVariant(qlonglong(-3)),
                               QVariant(qulonglong(3)),
                               QVariant::fromValue(short(-3)),
                               QVariant::fromValue(ushort(3))};
    for (const QVariant& v : wholes) {
        SCOPED_TRACE(v.metaType().name());
        const auto c = Currency::fromVariant(v);
        ASSERT_TRUE(c.has_value());
        EXPECT_EQ(c->raw(), v.toLongLong() * Currency::kScale);
    }
    // Too big to be a signed amount: refused, never wrapped round to a negative one.
    EXPECT_THROW(Currency::fromVariant(QVariant(qulonglong(1) << 63)), DbError);
    // This fits in a signed 64-bit integer but no longer does once multiplied by the scale of
    // 10000.
    EXPECT_THROW(Currency::fromVariant(QVariant(qlonglong(1) << 60)), DbError);
}

class CurrencyDbTest : public TalvoraTest
{
};

// The binder converts project value types through QVariant::toDouble().
TEST_F(CurrencyDbTest, QVariantCarriesCurrencyIntoTheDatabase)
{
    const QVariant v = QVariant::fromValue(*Currency::fromString(QStringLiteral("12.34")));
    ASSERT_TRUE(v.canConvert<double>());
    EXPECT_DOUBLE_EQ(v.toDouble(), 12.34);
    EXPECT_EQ(toStorageValue(v), QVariant(12.34));

    db().execNative(QStringLiteral("create table money (amount real)"));
    db().execNative(QStringLiteral("insert into money values (?1)"), {v});
    db().execNative(QStringLiteral("insert into money values (?1)"),
                    {QVariant::fromValue(*Currency::fromString(QStringLiteral("0.7")))});
    // SQLite adds the stored amounts as floating point, so the sum may be off in its last digits.
    // Reading it back through Currency rounds it to exactly 13.04.
    const QVariant sum = db().scalarNative(QStringLiteral("select sum(amount) from money"));
    EXPECT_EQ(sum.metaType().id(), QMetaType::Double);
    EXPECT_EQ(Currency::fromVariant(sum), Currency::fromString(QStringLiteral("13.04")));
}

} // namespace
