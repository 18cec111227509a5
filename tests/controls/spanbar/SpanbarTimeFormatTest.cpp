// Time texts from the locale's clock: the formatter's codes and the three formats.
#include "controls/spanbar/SpanbarTimeStyle.h"
#include "tests/controls/spanbar/SpanbarFixture.h"

// Checks how a minute of the day, from 0 to 1440, becomes text. A style holds the clock, the
// leading zero and the separator, and makes three formats from them: one for the scale, one for
// the boxes and one for the tip. The tests go from the codes through the styles and locales to a
// bar that was given a style.
TEST(SpanbarTimeFormatTest, CodesWriteTheHourMinuteAndMarker)
{
    const struct
    {
        const char* pattern;
        int minute;
        const char* text;
    } cases[] = {
        {"%H:%M", 9 * 60 + 5, "09:05"},
        {"%#H:%M", 9 * 60 + 5, "9:05"},
        {"%#H.%M", 0, "0.00"},
        {"%H", 24 * 60, "24"},
        {"%#I %p", 0, "12 AM"},
        {"%#I %p", 12 * 60, "12 PM"},
        {"%#I%M %p", 21 * 60 + 30, "930 PM"},
        {"%#I %p", 24 * 60, "12 AM"},
        {"100%%", 0, "100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const SpanbarTimeFormat format(QString::fromLatin1(c.pattern), QStringLiteral("AM"),
                                       QStringLiteral("PM"));
        EXPECT_EQ(format.format(c.minute), QString::fromLatin1(c.text));
    }
}

TEST(SpanbarTimeFormatTest, StylesGiveTheScaleBoxAndTipFormats)
{
    // Left at its defaults: 24 hours, leading zero and a colon.
    SpanbarTimeStyle zero;
    SpanbarTimeStyle twelveNoSeparator;
    twelveNoSeparator.clock24 = false;
    twelveNoSeparator.leadingZero = false;
    twelveNoSeparator.separator.clear();
    const int nineThirty = 9 * 60 + 30;

    EXPECT_EQ(zero.scaleFormat().format(nineThirty), QStringLiteral("09"));
    EXPECT_EQ(zero.boxFormat().format(nineThirty), QStringLiteral("09:30"));
    EXPECT_EQ(zero.tipFormat().format(nineThirty), QStringLiteral("09:30"));
    EXPECT_EQ(clock24NoZero().boxFormat().format(nineThirty), QStringLiteral("9:30"));
    EXPECT_EQ(clock24NoZero().scaleFormat().format(24 * 60), QStringLiteral("24"));
    // The scale drops the minutes and, on a 12-hour clock, adds the marker; the boxes leave the
    // marker out and the tip has it.
    EXPECT_EQ(twelveNoSeparator.scaleFormat().format(nineThirty), QStringLiteral("9 AM"));
    EXPECT_EQ(twelveNoSeparator.boxFormat().format(nineThirty), QStringLiteral("930"));
    EXPECT_EQ(twelveNoSeparator.tipFormat().format(nineThirty), QStringLiteral("930 AM"));
}

TEST(SpanbarTimeFormatTest, LocalesGiveTheirClock)
{
    // The locales are named rather than taken from the system, so the result does not hang on the
    // computer's settings.
    const SpanbarTimeStyle us =
        SpanbarTimeStyle::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_FALSE(us.clock24);
    EXPECT_EQ(us.boxFormat().format(21 * 60 + 5), QStringLiteral("9:05"));
    EXPECT_EQ(us.tipFormat().format(21 * 60 + 5), QStringLiteral("9:05 PM"));

    const SpanbarTimeStyle german =
        SpanbarTimeStyle::fromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(german.clock24);
    EXPECT_TRUE(german.leadingZero);
    EXPECT_EQ(german.boxFormat().format(9 * 60 + 5), QStringLiteral("09:05"));
}

TEST_F(SpanbarFixture, TheBarFormatsItsTimesWithTheStyleItWasGiven)
{
    // A copy with another separator; 8:00 has to come out as 8.00, without a leading zero, in the
    // bar's own formats.
    SpanbarTimeStyle dotted = clock24NoZero();
    dotted.separator = QStringLiteral(".");
    const auto bar = makeBar(750, true, dotted);
    EXPECT_EQ(SpanbarTestAccess::boxFormat(*bar).format(8 * 60), QStringLiteral("8.00"));
    EXPECT_EQ(SpanbarTestAccess::tipFormat(*bar).format(17 * 60), QStringLiteral("17.00"));
}
