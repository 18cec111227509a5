// Money, percentages and counts as staff type them: one reading of each text in each locale, money
// rounded to cents at once, and refusals where a text is no number of its kind or out of range.
#include "core/TypedNumbers.h"

#include "platform/db/JetFormat.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

using Status = TypedNumbers::TypedAmount::Status;
using TypedNumbers::NumberRule;

namespace {

// Leaves the program's locale as it was.
class DefaultLocale
{
public:
    // m_before is initialised before this body runs, so it takes the default locale that was in
    // force until now, and the destructor puts that one back.
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_before); }
    // A copy would set the default locale a second time when it is destroyed, perhaps after
    // another locale had been chosen.
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    QLocale m_before;
};

const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QLocale kDe(QLocale::German, QLocale::Germany);

} // namespace

// readAmount takes no locale and goes by the program's default, so each reading is made under a
// DefaultLocale that lasts for one pass of the inner loop.
TEST(TypedNumbersTest, EachTextReadsOneWayInEachLocale)
{
    struct Case
    {
        const char* typed;
        const char* inUs; // the amount, or "no" / "too large"
        const char* inDe;
    };
    // Rounding to cents takes a tie to the even cent: 12.505 gives 12.50 and 12.515 gives 12.52,
    // while 12.50500001 is past the tie and gives 12.51. The limit of 1,000,000,000,000 either
    // side of zero is applied after rounding, so -1000000000000.005 is accepted as -1000000000000
    // and 1000000000000.01 is too large. Group marks must stand at proper places: "1,00" is
    // refused in the US, where "1,000" is a thousand, but in Germany both are 1. A text may carry
    // one minus, in front, behind or as brackets, but not two of them.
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
        {"1,000,000,000,000.00", "1000000000000", "no"},
        {"-1000000000000.005", "-1000000000000", "no"},
        {"1000000000000.01", "too large", "no"},
        {"1.000.000.000.000,01", "no", "too large"},
        {"922337203685477.58", "too large", "no"},
        {"922337203685478", "too large", "too large"},
        {"-922337203685478", "too large", "too large"},
        {"99999999999999999999999", "too large", "too large"},
    };
    for (const Case& c : cases) {
        for (const auto& [locale, expected] : {std::pair{kUs, c.inUs}, std::pair{kDe, c.inDe}}) {
            SCOPED_TRACE(std::string(c.typed) + " in " + locale.name().toStdString());
            // The table holds a euro sign, which Latin-1 decoding would garble.
            const QString typed = QString::fromUtf8(c.typed);
            const DefaultLocale using_(locale);
            const TypedNumbers::TypedAmount read = TypedNumbers::readAmount(typed);
            // A std::string, so that the comparisons below look at the characters and not at
            // pointers.
            const std::string want = expected;
            if (want == "no") {
                EXPECT_EQ(read.status, Status::NotAnAmount);
            } else if (want == "too large") {
                EXPECT_EQ(read.status, Status::TooLarge);
            } else {
                EXPECT_TRUE(read.readable());
                // The expected amount is written with a point whichever locale is being tested,
                // and goes through Currency's own parser rather than the one under test.
                EXPECT_EQ(read.value, Db::Currency::fromString(QString::fromLatin1(expected)));
            }
            // The shorter call must agree on what is readable. An empty text counts as readable
            // here and gives 0, so it has a value too.
            EXPECT_EQ(TypedNumbers::amount(typed).has_value(), read.readable());
        }
    }
}

TEST(TypedNumbersTest, AnAmountShownInABoxReadsBackAsItself)
{
    for (const QLocale& locale : {kUs, kDe}) {
        const DefaultLocale using_(locale);
        // Covers zero, a fraction, a negative cent and both ends of the accepted range, since a
        // box may hold any of these and be read again unchanged.
        for (const char* value : {"0", "1200.5", "-0.01", "1000000000000", "-1000000000000"}) {
            const Db::Currency amount = *Db::Currency::fromString(QString::fromLatin1(value));
            EXPECT_EQ(TypedNumbers::amount(TypedNumbers::plainText(amount)), amount)
                << value << " in " << locale.name().toStdString();
            // Text written by the display formats must read back as well, not just the text
            // plainText makes.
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

// The two refusals differ in form: a text that is no amount is put in quotation marks, while a
// number that is too large stands without them and gets advice about size instead of spelling.
TEST(TypedNumbersTest, ARefusalNamesTheBoxAndWhatWasTyped)
{
    const DefaultLocale using_(kUs);
    EXPECT_EQ(TypedNumbers::refusal(QStringLiteral("Amount Received"), QStringLiteral("12,50")),
              "\"Amount Received\" holds \"12,50\", which is not an amount of money. Type it as "
              "money is written here, for example $1,234.50.");
    EXPECT_EQ(TypedNumbers::refusal(QStringLiteral("Amount"), QStringLiteral("922337203685478")),
              "\"Amount\" holds 922337203685478, which is more money than can be kept. Type a "
              "smaller amount.");
}

TEST(TypedNumbersTest, AStoredLeadingNumberThatDoesNotFitIsRefusedNotCutDown)
{
    const DefaultLocale using_(kUs);
    constexpr qint32 most = std::numeric_limits<qint32>::max();
    constexpr qint32 least = std::numeric_limits<qint32>::min();
    // A fraction is rounded with ties to even, so 2.5 gives 2 and 3.5 gives 4. One past either end
    // of qint32 gives no value instead of the nearest limit, which keeps it apart from "abc" and
    // the empty text, both of which give 0.
    const std::pair<const char*, std::optional<qint32>> cases[] = {
        {"12", 12},
        {"2.5", 2},
        {"3.5", 4},
        {"12 days", 12},
        {"abc", 0},
        {"", 0},
        {"2147483647", most},
        {"-2147483648", least},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999 days", std::nullopt},
    };
    for (const auto& [text, leading] : cases)
        EXPECT_EQ(TypedNumbers::leadingWhole(QString::fromLatin1(text)), leading) << text;
}

TEST(TypedNumbersTest, TheLeadingNumberIsReadWithAPointAndNotRounded)
{
    // German is chosen because its decimal mark is the comma. The point must still be taken as the
    // decimal mark, and "12,5" stops at the comma and gives 12.
    const DefaultLocale using_(kDe);
    const std::pair<const char*, double> cases[] = {
        {"12.5 days", 12.5}, {"-3x", -3.0}, {".5", 0.5}, {" 7", 7.0},
        {"12,5", 12.0},      {"abc", 0.0},  {"", 0.0},
    };
    for (const auto& [typed, number] : cases)
        EXPECT_DOUBLE_EQ(TypedNumbers::leadingNumber(QString::fromLatin1(typed)), number) << typed;
}

TEST(TypedNumbersTest, EachTextReadsOneWayForEachKindInEachLocale)
{
    // Money as an amount; a percentage as its fraction x 10^12; a count as itself. "blank" reads
    // as nothing typed, "no" is refused as no number of its kind, "range" as out of range.
    struct Case
    {
        QString typed;
        const char* money[2]; // en_US, de_DE
        const char* percent[2];
        const char* count[2];
    };
    // Far beyond what a double can hold (about 1.8 x 10^308), yet still made of plain digits, so
    // it has to be refused as out of range and not as something other than a number.
    const QString fourHundredDigits(400, u'9');
    // For percentages 7 is the fraction 0.07, stored as 70,000,000,000. Money rounds 12.505 to
    // 12.5, but a percentage keeps it as 125,050,000,000. Group marks are read in money and counts
    // but not in percentages: "1,000" is 1000 as a US count, is refused as a US percentage, and is
    // 1 percent in Germany, where the comma is the decimal mark. "-7" is a number below the range
    // for percentages and counts, whereas "5-" is no number of either kind.
    const Case cases[] = {
        {"12.50", {"12.5", "no"}, {"125000000000", "no"}, {"no", "no"}},
        {"12,50", {"no", "12.5"}, {"no", "125000000000"}, {"no", "no"}},
        {"1,200.00", {"1200", "no"}, {"no", "no"}, {"no", "no"}},
        {"1.200,00", {"no", "1200"}, {"no", "no"}, {"no", "no"}},
        {"1,000", {"1000", "1"}, {"no", "10000000000"}, {"1000", "no"}},
        {"+5", {"no", "no"}, {"no", "no"}, {"no", "no"}},
        {"5-", {"-5", "-5"}, {"no", "no"}, {"no", "no"}},
        {"(5.00)", {"-5", "no"}, {"no", "no"}, {"no", "no"}},
        {"$12.50", {"12.5", "no"}, {"no", "no"}, {"no", "no"}},
        {"12.505", {"12.5", "12505"}, {"125050000000", "no"}, {"no", "12505"}},
        {"0.004", {"0", "no"}, {"40000000", "no"}, {"no", "no"}},
        {"1e3", {"no", "no"}, {"no", "no"}, {"no", "no"}},
        {"abc", {"no", "no"}, {"no", "no"}, {"no", "no"}},
        {"NaN", {"no", "no"}, {"no", "no"}, {"no", "no"}},
        {fourHundredDigits, {"range", "range"}, {"range", "range"}, {"range", "range"}},
        {"922337203685477.5807", {"range", "no"}, {"range", "no"}, {"no", "no"}},
        {"", {"blank", "blank"}, {"blank", "blank"}, {"blank", "blank"}},
        {"7", {"7", "7"}, {"70000000000", "70000000000"}, {"7", "7"}},
        {"7%", {"no", "no"}, {"70000000000", "70000000000"}, {"no", "no"}},
        {"7.25 %", {"no", "no"}, {"72500000000", "no"}, {"no", "no"}},
        {"8,25%", {"no", "no"}, {"no", "82500000000"}, {"no", "no"}},
        {"-7", {"-7", "-7"}, {"range", "range"}, {"range", "range"}},
        {"100", {"100", "100"}, {"1000000000000", "1000000000000"}, {"100", "100"}},
        {"100.01", {"100.01", "no"}, {"range", "no"}, {"no", "no"}},
        {"3 shirts", {"no", "no"}, {"no", "no"}, {"no", "no"}},
    };
    // This order is shared with the expected array below and with the branches on kind, so the
    // three must change together.
    const NumberRule rules[] = {NumberRule::money(), NumberRule::percent(), NumberRule::counted()};
    for (const Case& c : cases) {
        for (int place = 0; place < 2; ++place) {
            const QLocale locale = place == 0 ? kUs : kDe;
            const char* const expected[] = {c.money[place], c.percent[place], c.count[place]};
            for (int kind = 0; kind < 3; ++kind) {
                // Cut to 30 characters so that the 400-digit case does not flood the failure
                // message.
                SCOPED_TRACE(c.typed.left(30).toStdString() + " as kind " + std::to_string(kind) +
                             " in " + locale.name().toStdString());
                const NumberRule& rule = rules[kind];
                // The locale is passed in, so this test does not have to change the program's
                // default as the readAmount tests do.
                const TypedNumbers::TypedNumber read = TypedNumbers::read(c.typed, rule, locale);
                const std::string want = expected[kind];
                if (want == "no" || want == "range") {
                    EXPECT_FALSE(read.readable);
                    // A refusal must leave no value behind that a caller could store by mistake.
                    EXPECT_FALSE(read.value.isValid());
                    const QString said = TypedNumbers::refusalAt(
                        TypedNumbers::boxPlace(QStringLiteral("Cost")), c.typed, rule, locale);
                    EXPECT_TRUE(said.startsWith(QStringLiteral("\"Cost\" holds")))
                        << said.toStdString();
                    // Out of range says the range or the size; no number says what to type.
                    EXPECT_EQ(said.contains(QStringLiteral("not an amount")) ||
                                  said.contains(QStringLiteral("not a percentage")) ||
                                  said.contains(QStringLiteral("not a whole number")),
                              want == "no")
                        << said.toStdString();
                } else if (want == "blank") {
                    // None of these three rules requires a number, so an empty text is accepted,
                    // but its value stays invalid and can be told from a typed 0.
                    EXPECT_TRUE(read.readable && read.blank);
                    EXPECT_FALSE(read.value.isValid());
                } else {
                    ASSERT_TRUE(read.readable);
                    const QString value = QString::fromLatin1(expected[kind]);
                    if (kind == 0)
                        EXPECT_EQ(read.value.value<Db::Currency>(),
                                  Db::Currency::fromString(value));
                    else if (kind == 1)
                        EXPECT_EQ(read.value.toLongLong(), value.toLongLong());
                    else
                        EXPECT_EQ(read.value.toInt(), value.toInt());
                    // What a box shows once read reads back as the same value.
                    EXPECT_EQ(TypedNumbers::read(read.shown, rule, locale).value, read.value)
                        << read.shown.toStdString();
                }
            }
        }
    }
}

TEST(TypedNumbersTest, ACountMayBeTheNumberATextBeginsWithWhereThePlaceSaysSo)
{
    // Takes 1 to 999, and the last argument makes a number required, so the empty text is refused
    // here although the plain count rule reads it as blank.
    const NumberRule picker = NumberRule::leadingCount(1, 999, true);
    struct Case
    {
        const char* typed;
        std::optional<qint32> count;
        // True where words were dropped after the number. It is compared just for the cases that
        // expect a count.
        bool trimmed;
    };
    // The number must be whole and set off from the words by a space, so "3shirts" and "3.5
    // shirts" are refused instead of giving 3. The range applies to the number once the words are
    // gone: "0 shirts" and "1000 shirts" fall just outside 1 to 999.
    const Case cases[] = {
        {"3 shirts", 3, true},
        {"3", 3, false},
        {" 12  pairs of socks", 12, true},
        {"shirts", {}, false},
        {"3.5 shirts", {}, false},
        {"3shirts", {}, false},
        {"0 shirts", {}, true},
        {"1000 shirts", {}, true},
        {"1,000", {}, false},
        // One reading of a count wherever it is typed: no fraction, no exponent, no sign where
        // the place starts above it.
        {"7.5", {}, false},
        {"1e3", {}, false},
        {"1e3 shirts", {}, false},
        {"-1", {}, false},
        {"", {}, false},
    };
    for (const Case& c : cases) {
        const TypedNumbers::TypedNumber read =
            TypedNumbers::read(QString::fromLatin1(c.typed), picker, kUs);
        EXPECT_EQ(read.readable, c.count.has_value()) << c.typed;
        if (c.count) {
            EXPECT_EQ(read.value.toInt(), *c.count) << c.typed;
            // The shown text is the bare number, so "3 shirts" becomes "3".
            EXPECT_EQ(read.shown, QString::number(*c.count)) << c.typed;
            EXPECT_EQ(read.trimmed, c.trimmed) << c.typed;
        }
    }
    // Words after a number are read only where the place says so.
    EXPECT_FALSE(
        TypedNumbers::read(QStringLiteral("3 shirts"), NumberRule::counted(), kUs).readable);
}

TEST(TypedNumbersTest, ARateShowsEveryDigitTypedInTheLocalesWay)
{
    // One percent is 10,000,000,000 in stored form, so 72,500,000,000 shows as 7.25 %. The
    // smallest step, 1, needs ten decimals and must not be shown as zero or with an exponent.
    // Whole rates get no trailing zeros.
    const std::tuple<qint64, const char*, const char*> cases[] = {
        {70'000'000'000, "7 %", "7 %"},
        {72'500'000'000, "7.25 %", "7,25 %"},
        {40'000'000, "0.004 %", "0,004 %"},
        {1, "0.0000000001 %", "0,0000000001 %"},
        {0, "0 %", "0 %"},
    };
    for (const auto& [scaled, us, de] : cases) {
        EXPECT_EQ(TypedNumbers::percentText(scaled, kUs), QString::fromLatin1(us));
        EXPECT_EQ(TypedNumbers::percentText(scaled, kDe), QString::fromLatin1(de));
    }
}

TEST(TypedNumbersTest, ARefusalNamesTheCellByColumnAndRow)
{
    // cellPlace takes a row counted from 0 and the message counts from 1, so 2 is shown as row 3.
    EXPECT_EQ(TypedNumbers::refusalAt(TypedNumbers::cellPlace(QStringLiteral("Rate"), 2),
                                      QStringLiteral("8,25%"), NumberRule::percent(), kUs),
              "\"Rate\" in row 3 holds \"8,25%\", which is not a percentage. Type the rate as a "
              "number, for example 7 or 7.25 %.");
    EXPECT_EQ(TypedNumbers::refusalAt(TypedNumbers::cellPlace(QStringLiteral("Rate"), 0),
                                      QStringLiteral("400"), NumberRule::percent(), kUs),
              "\"Rate\" in row 1 holds 400, which is not a rate from 0 % to 100 %. Type a rate in "
              "that range.");
    // "-5" is read as a number and then found below 0, so the message speaks of the range and
    // leaves the text unquoted.
    EXPECT_EQ(TypedNumbers::refusalAt(TypedNumbers::boxPlace(QStringLiteral("On Hand")),
                                      QStringLiteral("-5"), NumberRule::counted(), kUs),
              "\"On Hand\" holds -5, which is outside what it takes. Type a whole number from 0 "
              "to about 2 billion.");
}

TEST(TypedNumbersTest, APlaceThatNeedsANumberSaysWhatItTakes)
{
    const QString days = TypedNumbers::boxPlace(QStringLiteral("Days"));
    // With a number required, the empty text gets its own "is empty" message.
    const NumberRule count = NumberRule::leadingCount(1, 3650, true);
    // Shares its limit with the decimal box rule: "1e3" is refused as no number, not as a number
    // out of range, although 1000 itself is allowed.
    const NumberRule points = NumberRule::decimal(1000);
    // A place whose only limit is what a whole number holds.
    const NumberRule open = NumberRule::counted({.least = 1, .required = true});
    // The message depends on why the text fails: nothing typed, no number of this kind, or a
    // number outside the range. In the last case "3651 days" is repeated with its words. The open
    // rule has no upper limit of its own, so 99999999999 fails on the size of a whole number,
    // which the message gives as about 2 billion.
    const struct
    {
        const char* typed;
        const NumberRule& rule;
        const char* said;
    } cases[] = {
        {"", count, "\"Days\" is empty. Type a whole number from 1 to 3,650."},
        {"abc", count,
         "\"Days\" holds \"abc\", which is not a whole number. Type a whole number from 1 to "
         "3,650."},
        {"3651 days", count,
         "\"Days\" holds 3651 days, which is outside what it takes. Type a whole number from 1 "
         "to 3,650."},
        {"lots", points,
         "\"Days\" holds \"lots\", which is not a number. Type a number such as 1 or 2.5."},
        {"-1", points,
         "\"Days\" holds -1, which is outside what it takes. Type a number from 0 to 1000."},
        {"1e3", points,
         "\"Days\" holds \"1e3\", which is not a number. Type a number such as 1 or 2.5."},
        {"7.5", count,
         "\"Days\" holds \"7.5\", which is not a whole number. Type a whole number from 1 to "
         "3,650."},
        {"99999999999", open,
         "\"Days\" holds 99999999999, which is outside what it takes. Type a whole number from 1 "
         "to about 2 billion."},
        {"0", open,
         "\"Days\" holds 0, which is outside what it takes. Type a whole number from 1 to about 2 "
         "billion."},
        {"", open, "\"Days\" is empty. Type a whole number from 1 to about 2 billion."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // refusalAt is asked about texts that read refuses, so the refusal is checked first, with
        // the same rule and locale, before its wording.
        EXPECT_FALSE(TypedNumbers::read(QLatin1String(c.typed), c.rule, kUs).readable);
        EXPECT_EQ(TypedNumbers::refusalAt(days, QLatin1String(c.typed), c.rule, kUs),
                  QLatin1String(c.said));
    }
}
