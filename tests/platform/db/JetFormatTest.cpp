// The Format engine: date tokens, named formats, number patterns with sections, the kinds of
// value it accepts, and the locale's words and separators.
#include "platform/db/JetFormat.h"

#include "platform/db/Currency.h"
#include "platform/db/DbError.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

using namespace Db;

namespace {

// Passed explicitly to jetFormat, so the expected month names, separators, dollar sign and AM/PM
// do not depend on the default locale.
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
// Month, day, minute and second are single digits, so padded and unpadded tokens give different
// text, and an hour past noon separates the 12-hour from the 24-hour clock. As a serial it is
// about 38418.5869.
const QDateTime kMoment(QDate(2005, 3, 7), QTime(14, 5, 9)); // a Monday

// The C++ type of the value is part of the case: 5 becomes an int variant, 2.5 a double, while
// qlonglong, Currency, QDate, QTime and QString each arrive as themselves.
struct FormatCase
{
    QVariant value;
    const char* pattern;
    const char* expected;
};

// The result is compared as text, and a Null variant also turns into empty text. A case expecting
// "" therefore cannot tell the two apart, which is why Null has its own isNull check further down.
void runCases(const std::vector<FormatCase>& cases, const QLocale& locale)
{
    for (const auto& c : cases) {
        // The expectation sits on one line for the whole table, so the trace is what names the
        // failing row. The two-argument arg() substitutes in one pass, so a % inside a pattern
        // such as "0%" is not taken for a placeholder.
        SCOPED_TRACE(QStringLiteral("%1 with '%2'")
                         .arg(c.value.toString(), QString::fromUtf8(c.pattern))
                         .toStdString());
        const QVariant text = jetFormat(c.value, QString::fromUtf8(c.pattern), locale);
        EXPECT_EQ(text.toString().toStdString(), c.expected);
    }
}

// The letter m depends on what precedes it: in "m/d/yy" it is the month, but after an hour token,
// as in "h:mm ampm", it is the minute. An AM/PM marker switches the hour to the 12-hour clock (14
// becomes 2, 0:30 becomes 12:30), and the marker's own case is kept. For a negative serial the
// whole part picks the day and the size of the fraction the time: -1.25 is one day before
// 1899-12-30, at 06:00.
TEST(JetFormatTest, DateTokens)
{
    runCases(
        {
            {38418.5833, "mmm dd - ", "Mar 07 - "},
            {45611, "mmdd", "1115"},
            {45000, "mmdd", "0315"},
            {kMoment, "mmm yyyy", "Mar 2005"},
            {kMoment, "mmm d yyyy", "Mar 7 2005"},
            {kMoment, "d mmm yyyy", "7 Mar 2005"},
            {kMoment, "yyyy mmm d", "2005 Mar 7"},
            {kMoment, "yyyymm", "200503"},
            {kMoment, "yyyymmdd", "20050307"},
            {kMoment, "mmm", "Mar"},
            {kMoment, " mmm yy", " Mar 05"},
            {kMoment, "mmmm", "March"},
            {kMoment, "dddd MMM dd, yyyy", "Monday Mar 07, 2005"},
            {kMoment, "ddd", "Mon"},
            {kMoment, "Hh:Nn:Ss", "14:05:09"},
            {kMoment, "h:n:s", "14:5:9"},
            {kMoment, "h:mm ampm", "2:05 PM"},
            {kMoment, "h:Mm am/pm", "2:05 pm"},
            {kMoment, "hh:mm AM/PM", "02:05 PM"},
            {kMoment, "h a/p", "2 p"},
            {QDateTime(QDate(2005, 3, 7), QTime(0, 30)), "h:nn AM/PM", "12:30 AM"},
            {QDateTime(QDate(2005, 3, 7), QTime(12, 0)), "h AM/PM", "12 PM"},
            {kMoment, "m/d/yy", "3/7/05"}, // m before any hour is the month
            {kMoment, "yyyy-mm-dd hh:nn:ss", "2005-03-07 14:05:09"},
            {kMoment, "\\d d", "d 7"},
            {kMoment, "\"day\" d", "day 7"},
            {kMoment, "w q y", "2 1 66"}, // weekday (Sunday = 1), quarter, day of year
            {QDate(2005, 3, 7), "dd.mm.yyyy", "07.03.2005"},
            {QTime(9, 5), "hh:nn", "09:05"},
            {-1.25, "yyyy-mm-dd hh:nn", "1899-12-29 06:00"},
            {QStringLiteral("2005-03-07"), "mmdd", "0307"},
            {QStringLiteral("3/7/2005 2:00 PM"), "h AM/PM", "2 PM"},
        },
        kUs);
}

// General Date leaves out the half a value lacks: a plain date shows no time, and 0.5, which has
// no day part, shows only 12:00:00 PM.
TEST(JetFormatTest, NamedDateFormatsIgnoreCase)
{
    runCases(
        {
            {kMoment, "Short Date", "3/7/2005"},
            {kMoment, "short date", "3/7/2005"},
            {kMoment, "Medium Date", "07-Mar-05"},
            {kMoment, "Long Date", "Monday, March 7, 2005"},
            {kMoment, "long date", "Monday, March 7, 2005"},
            {kMoment, "General Date", "3/7/2005 2:05:09 PM"},
            {QDate(2005, 3, 7), "General Date", "3/7/2005"},
            {0.5, "General Date", "12:00:00 PM"},
            {kMoment, "Short Time", "14:05"},
            {kMoment, "Long Time", "2:05:09 PM"},
            {38418.5, "SHORT DATE", "3/7/2005"},
        },
        kUs);
}

// Sections are positive;negative;zero, and an empty negative section falls back to the first with
// a minus sign. Rounding follows the decimal digits: the double 1.005 lies slightly below that
// value, yet gives 1.01. Placeholders fill from the right, so 5551234 under "###-####" becomes
// 555-1234, and digits beyond the pattern are kept. The integer 9007199254740993 is 2^53 + 1,
// which a double cannot hold, so it must not pass through one.
TEST(JetFormatTest, NumberPatternsAndSections)
{
    // With only two sections, zero uses the first. The negative section formats the magnitude, so
    // its parentheses stand in for the minus sign.
    const char* money = "$#,##0.00;($#,##0.00)";
    runCases(
        {
            {5, "0", "5"},
            {2.5, "0", "3"}, // Format rounds half away from zero
            {-2.5, "0", "-3"},
            {1234.56, "0", "1235"},
            {0.05, "0.0", "0.1"},
            {12.345, "0.0", "12.3"},
            {1.005, "0.00", "1.01"},
            {-3.5, "0.0", "-3.5"},
            {-0.001, "0.00", "0.00"},
            {1234.5, money, "$1,234.50"},
            {-1234.5, money, "($1,234.50)"},
            {0, money, "$0.00"},
            {1234567.891, money, "$1,234,567.89"},
            {999.999, money, "$1,000.00"},
            {1.5, "0.##", "1.5"},
            {1, "0.##", "1."},
            {7, "000", "007"},
            {1234, "#", "1234"},
            {0, "#", ""},
            {0.5, "#.00", ".50"},
            {12.5, ".00", "12.50"},
            {0.5, "0%", "50%"},
            {0, "0;(0);\"zero\"", "zero"},
            {-4, "0;(0);\"zero\"", "(4)"},
            {-4, "0;;\"zero\"", "-4"},
            {5551234, "###-####", "555-1234"},
            {QVariant::fromValue(Currency::fromRaw(12345)), "0.000", "1.235"},
            {qlonglong(9007199254740993), "#,##0", "9,007,199,254,740,993"},
            {QStringLiteral("12.5"), "0.00", "12.50"},
            {kMoment, "0.00", "38418.59"}, // a date under a number pattern is its serial
        },
        kUs);
}

// Currency::fromRaw counts ten-thousandths: 12345 is 1.2345 and shows as $1.23, and -1234500000 is
// -123450.
TEST(JetFormatTest, NamedNumberFormats)
{
    runCases(
        {
            {1234.5, "Currency", "$1,234.50"},
            {QVariant::fromValue(Currency::fromRaw(12345)), "currency", "$1.23"},
            {QVariant::fromValue(Currency::fromRaw(-1234500000)), "Currency", "($123,450.00)"},
            {1234.5, "Fixed", "1234.50"},
            {-0.5, "fixed", "-0.50"},
            {1234.5, "Standard", "1,234.50"},
            {0.125, "Percent", "12.50%"},
        },
        kUs);
}

TEST(JetFormatTest, WithoutPatternNumbersReadAsCStrAndDatesAsGeneralDate)
{
    runCases(
        {
            {1.5, "", "1.5"},
            {45000.0, "", "45000"},
            {1e-5, "", "1E-05"},
            {qlonglong(-12), "", "-12"},
            {QVariant::fromValue(Currency::fromRaw(125000)), "", "12.5"},
            {QDate(2005, 3, 7), "", "3/7/2005"},
            {kMoment, "", "3/7/2005 2:05:09 PM"},
        },
        kUs);
}

TEST(JetFormatTest, NullAndPlainText)
{
    // Null stays Null instead of becoming empty text, which only isNull can show.
    EXPECT_TRUE(jetFormat(QVariant(), QStringLiteral("mmdd"), kUs).isNull());
    // Text that is neither a number nor a date comes back unchanged.
    EXPECT_EQ(jetFormat(QStringLiteral("hello"), QStringLiteral("mmdd"), kUs),
              QVariant(QStringLiteral("hello")));
    EXPECT_EQ(jetFormat(QStringLiteral("hello"), QStringLiteral("0.00"), kUs),
              QVariant(QStringLiteral("hello")));
}

TEST(JetFormatTest, DateOutOfRangeRaises)
{
    // Ten billion days lies millions of years ahead. It has to raise an error, not wrap round or
    // come back as Null.
    EXPECT_THROW(jetFormat(1e10, QStringLiteral("mmdd"), kUs), DbError);
    // The lower end is tried through a named format, so both kinds of pattern are covered.
    EXPECT_THROW(jetFormat(-1e7, QStringLiteral("Short Date"), kUs), DbError);
}

// The slash in a pattern stands for the locale's date separator, so German gives dots. Its
// negative currency keeps a minus sign where the US form uses parentheses, and a no-break space
// precedes the euro sign.
TEST(JetFormatTest, SeparatorsAndWordsComeFromTheLocale)
{
    const QLocale de(QLocale::German, QLocale::Germany);
    runCases(
        {
            {kMoment, "dd/mm/yyyy", "07.03.2005"},
            {kMoment, "mmmm", "März"},
            {kMoment, "Short Date", "07.03.2005"},
            {1234.5, "#,##0.00", "1.234,50"},
            {-1234.5, "Currency", "-1.234,50\u00a0€"},
            {1.5, "", "1,5"},
        },
        de);
    // The default locale is used when none is given (en_US in the tests).
    EXPECT_EQ(jetFormat(kMoment, QStringLiteral("mmm")).toString(), QStringLiteral("Mar"));
}

// The rows alternate between locales and come back to earlier ones, with both signs, so a currency
// layout carried over from the previous call would show up as a wrong symbol, separator or
// negative form.
TEST(JetFormatTest, AnAmountIsLaidOutInItsOwnLocaleWhateverLocaleCameBefore)
{
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
    const struct
    {
        // A reference is enough here, because kUs and the two local locales outlive the array.
        const QLocale& locale;
        double value;
        const char* text;
    } cases[] = {
        {kUs, 1234.5, "$1,234.50"},
        {de, 1234.5, "1.234,50\u00a0€"},
        {de, -1234.5, "-1.234,50\u00a0€"},
        {kUs, -1234.5, "($1,234.50)"},
        {gb, -2.5, "(£2.50)"},
        {kUs, 2.5, "$2.50"},
        {gb, 2.5, "£2.50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jetFormat(c.value, QStringLiteral("Currency"), c.locale).toString(),
                  QString::fromUtf8(c.text))
            << c.locale.name().toStdString() << " " << c.value;
}

TEST(JetFormatTest, NumberTextIsCStr)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        {45000.0, "45000"},
        {1.5, "1.5"},
        {0.1 + 0.2, "0.3"},
        {1e-5, "1E-05"},
        {0.0001, "0.0001"},
        {1e20, "1E+20"},
        {1e15, "1E+15"},
        {999999999999999.0, "999999999999999"},
        {-2.0, "-2"},
        {-0.0, "0"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.6, "123456789012346"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(jetNumberText(c.value).toStdString(), c.text);
    }
}

} // namespace
