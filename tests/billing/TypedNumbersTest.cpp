// Money and whole numbers as staff type them: one reading of each text in each locale, rounded to
// cents at once, and refusals where a text is no amount or too large to keep.
#include "billing/TypedNumbers.h"

#include "platform/db/JetFormat.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

using Status = TypedNumbers::TypedAmount::Status;

namespace {

// Leaves the program's locale as it was.
class DefaultLocale
{
public:
    // m_before is initialised before this body runs, so it holds the old default and not the new
    // one.
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_before); }
    // A copy would restore the locale a second time, at the end of its own life and perhaps in the
    // middle of a test.
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    // A default-constructed QLocale takes the default in force at that moment, so no explicit
    // initialiser is needed.
    QLocale m_before;
};

// Fixed locales, so that the results do not depend on the machine the tests run on.
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QLocale kDe(QLocale::German, QLocale::Germany);

} // namespace

// The same text can be two amounts: "1,000" is 1000 in the US and 1 in Germany. A separator that
// cannot be right is refused rather than guessed at, as "12,50" is in the US, where a group needs
// three digits.
TEST(TypedNumbersTest, EachTextReadsOneWayInEachLocale)
{
    struct Case
    {
        const char* typed;
        const char* inUs; // the amount, or "no" / "too large"
        const char* inDe;
    };
    // Half a cent goes to the even cent: 12.505 gives 12.50 and 12.515 gives 12.52, while
    // 12.50500001 is past the half and gives 12.51. Rounding comes before the size check, so
    // 922337203685477.585 becomes .58 and still fits, but .59 is too large. Empty or blank text
    // reads as 0.
    const Case cases[] = {
        {"12,50", "no", "12.5"},
        {"12.50", "12.5", "no"},
        {"5-", "-5", "-5"},
        {"-5", "-5", "-5"},
        {"0.004", "0", "no"}, // no group begins with 0
        {"0,004", "no", "0"},
        {"12.505", "12.5", "12505"},
        {"12.515", "12.52", "12515"},
        {"12.50500001", "12.51", "no"},
        {"1,000", "1000", "1"},
        {"1.000", "1", "1000"},
        {"1,200.00", "1200", "no"},
        {"1.200,00", "no", "1200"},
        {"12,345,678.9", "12345678.9", "no"},
        {"1,00", "no", "1"},
        {"1000,000", "no", "1000"},
        {"(3.00)", "-3", "no"},
        {"(3,00)", "no", "-3"},
        {"$4.50", "4.5", "no"},
        {"-$4.50", "-4.5", "no"},
        {"$-4.50", "-4.5", "no"},
        {"$4.50-", "-4.5", "no"},
        {"4,50 €", "no", "4.5"},
        {"-4,50 €", "no", "-4.5"},
        {" 7 ", "7", "7"},
        {".5", "0.5", "no"},
        {"", "0", "0"},
        {"   ", "0", "0"},
        {"12.50 abc", "no", "no"},
        {"abc", "no", "no"},
        {"12abc", "no", "no"},
        {"$", "no", "no"},
        {"-", "no", "no"},
        {"--5", "no", "no"},
        {"-5-", "no", "no"},
        {"(-5)", "no", "no"},
        {"(5", "no", "no"},
        {"+5", "no", "no"},
        {"5 5", "no", "no"},
        {"1e3", "no", "no"},
        {"922337203685477.58", "922337203685477.58", "no"},
        {"922337203685477.585", "922337203685477.58", "no"},
        {"922337203685477.59", "too large", "no"},
        {"922337203685478", "too large", "too large"},
        {"-922337203685478", "too large", "too large"},
        {"99999999999999999999999", "too large", "too large"},
    };
    for (const Case& c : cases) {
        for (const auto& [locale, expected] : {std::pair{kUs, c.inUs}, std::pair{kDe, c.inDe}}) {
            SCOPED_TRACE(std::string(c.typed) + " in " + locale.name().toStdString());
            const QString typed = QString::fromUtf8(c.typed);
            // It needs a name: an unnamed temporary would put the old locale back at the end of
            // this line.
            const DefaultLocale using_(locale);
            const TypedNumbers::TypedAmount read = TypedNumbers::readAmount(typed);
            // Held as a std::string so that the comparisons below look at the characters and not
            // at the pointers.
            const std::string want = expected;
            if (want == "no") {
                EXPECT_EQ(read.status, Status::NotAnAmount);
            } else if (want == "too large") {
                EXPECT_EQ(read.status, Status::TooLarge);
            } else {
                EXPECT_TRUE(read.readable());
                // Expected amounts are written with a point for both locales; only the typed text
                // follows the locale.
                EXPECT_EQ(read.value, Db::Currency::fromString(QString::fromLatin1(expected)));
            }
            // The short form gives no value for either kind of refusal, so a caller that needs the
            // reason must use readAmount.
            EXPECT_EQ(TypedNumbers::amount(typed).has_value(), read.readable());
        }
    }
}

// Guards boxes that are filled by the program and then read again: the value must survive
// plainText and both display formats, including a negative cent and the largest amount the table
// above accepts.
TEST(TypedNumbersTest, AnAmountShownInABoxReadsBackAsItself)
{
    for (const QLocale& locale : {kUs, kDe}) {
        const DefaultLocale using_(locale);
        for (const char* value : {"0", "1200.5", "-0.01", "922337203685477.58"}) {
            const Db::Currency amount = *Db::Currency::fromString(QString::fromLatin1(value));
            EXPECT_EQ(TypedNumbers::amount(TypedNumbers::plainText(amount)), amount)
                << value << " in " << locale.name().toStdString();
            for (const char* format : {"Currency", "0.00"}) {
                const QString shown =
                    Db::jetFormat(QVariant::fromValue(amount), QString::fromLatin1(format))
                        .toString();
                EXPECT_EQ(TypedNumbers::amount(shown), amount)
                    << qPrintable(shown) << " in " << locale.name().toStdString();
            }
        }
    }
}

// Text that is no amount is put in quotes, while a number that is merely too large stands bare.
TEST(TypedNumbersTest, ARefusalNamesTheBoxAndWhatWasTyped)
{
    // In the German locale "12,50" would be a good amount and there would be nothing to refuse.
    const DefaultLocale using_(kUs);
    EXPECT_EQ(TypedNumbers::refusal(QStringLiteral("Amount Received"), QStringLiteral("12,50")),
              "\"Amount Received\" holds \"12,50\", which is not an amount of money. Type it as "
              "money is written here, for example $1,234.50.");
    EXPECT_EQ(TypedNumbers::refusal(QStringLiteral("Amount"), QStringLiteral("922337203685478")),
              "\"Amount\" holds 922337203685478, which is more money than can be kept. Type a "
              "smaller amount.");
}

// whole needs the entire text to be a number, so "12 days" gives 0, while leadingWhole reads the
// 12 in front. Halves go to the even number: 2.5 gives 2 and 3.5 gives 4. No value means the
// number is outside 32 bits, which callers must keep apart from the 0 given for text such as
// "abc".
TEST(TypedNumbersTest, WholeNumbersThatDoNotFitAreRefusedNotCutDown)
{
    const DefaultLocale using_(kUs);
    struct Case
    {
        const char* typed;
        std::optional<qint32> whole;
        std::optional<qint32> leading;
    };
    // The two limits themselves are still accepted; one step beyond either is refused.
    constexpr qint32 most = std::numeric_limits<qint32>::max();
    constexpr qint32 least = std::numeric_limits<qint32>::min();
    const Case cases[] = {
        {"12", 12, 12},
        {"2.5", 2, 2},
        {"3.5", 4, 4},
        {"12 days", 0, 12},
        {"abc", 0, 0},
        {"", 0, 0},
        {"2147483647", most, most},
        {"-2147483648", least, least},
        {"2147483648", std::nullopt, std::nullopt},
        {"-2147483649", std::nullopt, std::nullopt},
        {"99999999999 days", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypedNumbers::whole(QString::fromLatin1(c.typed)), c.whole) << c.typed;
        EXPECT_EQ(TypedNumbers::leadingWhole(QString::fromLatin1(c.typed)), c.leading) << c.typed;
    }
}

// Run in the German locale on purpose: "12.5 days" still gives 12.5 and "12,5" stops at the comma
// with 12, so the default locale plays no part. Text without a leading number gives 0.
TEST(TypedNumbersTest, TheLeadingNumberIsReadWithAPointAndNotRounded)
{
    const DefaultLocale using_(kDe);
    const std::pair<const char*, double> cases[] = {
        {"12.5 days", 12.5}, {"-3x", -3.0}, {".5", 0.5}, {" 7", 7.0},
        {"12,5", 12.0},      {"abc", 0.0},  {"", 0.0},
    };
    for (const auto& [typed, number] : cases)
        EXPECT_DOUBLE_EQ(TypedNumbers::leadingNumber(QString::fromLatin1(typed)), number) << typed;
}
