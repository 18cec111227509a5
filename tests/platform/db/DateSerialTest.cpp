// Date serials: the calendar basis, negative serials, time fractions, the valid range and the
// date texts that functions accept.
#include "platform/db/DateSerial.h"

#include "platform/db/DbError.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Db;

namespace {

// Checks the conversions between day-count serials and Qt dates and times, and the reading of date
// texts into serials. Whole days sit before the decimal point and the time of day after it, so the
// tests go both ways through the same values and compare the results. Tables drive the repetitive
// cases, with SCOPED_TRACE naming the failing row. The tests share no state and can run in any
// order.
struct BasisCase
{
    double serial;
    QDate date;
};

TEST(DateSerialTest, SerialsCountDaysFrom30December1899BothWays)
{
    // 1900 has no 29 February here: serial 60 is 28 February and 61 is 1 March. The rows for the
    // years 100 and 9999 are the ends of the valid range.
    const BasisCase cases[] = {
        {0, {1899, 12, 30}},    {1, {1899, 12, 31}},       {2, {1900, 1, 1}},
        {61, {1900, 3, 1}},     {38418, {2005, 3, 7}},     {45611, {2024, 11, 15}},
        {-657434, {100, 1, 1}}, {2958465, {9999, 12, 31}}, {-1, {1899, 12, 29}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(dateFromSerial(c.serial), c.date);
        EXPECT_EQ(toSerial(c.date), c.serial);
        EXPECT_EQ(timeFromSerial(c.serial), QTime(0, 0));
    }
}

TEST(DateSerialTest, NegativeSerialCountsDaysBackAndTimeForward)
{
    // The whole part is cut toward zero and the fraction's size is added as time: day -1, then
    // 0.25 of a day is 06:00. Rounding down to -2 would give 28 December 18:00.
    EXPECT_EQ(fromSerial(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_DOUBLE_EQ(toSerial(QDate(1899, 12, 29), QTime(6, 0)), -1.25);
    EXPECT_EQ(dayNumberOfSerial(-1.25), -1);
    EXPECT_EQ(secondsOfSerial(-1.25), 6 * 3600);
    // -0.25 and 0.25 name the same moment: 1899-12-30 06:00.
    EXPECT_EQ(fromSerial(-0.25), fromSerial(0.25));
}

TEST(DateSerialTest, FractionsAreTheTimeOfDayAndRoundTrip)
{
    EXPECT_EQ(timeFromSerial(0.5), QTime(12, 0));
    // 0.6041667 of a day is 52200.003 seconds, so this passes only if the time is rounded to
    // 14:30:00.
    EXPECT_EQ(fromSerial(45611.6041667), QDateTime(QDate(2024, 11, 15), QTime(14, 30)));
    const QDateTime moments[] = {
        {QDate(2024, 11, 15), QTime(14, 30, 15)}, {QDate(2005, 3, 7), QTime(23, 59, 59)},
        {QDate(1850, 6, 1), QTime(18, 45, 30)},   {QDate(100, 1, 1), QTime(12, 0, 1)},
        {QDate(9999, 12, 31), QTime(23, 59, 59)},
    };
    for (const QDateTime& m : moments) {
        SCOPED_TRACE(m.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(fromSerial(toSerial(m)), m);
    }
}

TEST(DateSerialTest, TimeRoundingToMidnightMovesToTheNextDay)
{
    EXPECT_EQ(fromSerial(45611.999999999), QDateTime(QDate(2024, 11, 16), QTime(0, 0)));
    // Before the base date the time still runs forward: 1899-12-29 23:59:59.99 -> 12-30.
    EXPECT_EQ(fromSerial(-1.999999999), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

TEST(DateSerialTest, OutOfRangeRaises)
{
    // NaN compares false with both bounds, so it needs a check that does not rely on "below" or
    // "above" alone.
    const double serials[] = {-657435.5, 2958466.0, 1e12, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()};
    for (const double s : serials) {
        SCOPED_TRACE(s);
        EXPECT_THROW(dateFromSerial(s), DbError);
        EXPECT_THROW(fromSerial(s), DbError);
    }
    // The last moment of the range still rounds within it or raises; never a year 10000.
    EXPECT_THROW(fromSerial(2958465.9999999), DbError);
    // Numerically below -657434, yet still noon of the first valid day, so the range applies to
    // the day number and not to the raw serial.
    EXPECT_EQ(dateFromSerial(-657434.5), QDate(100, 1, 1));
    EXPECT_THROW(toSerial(QDate()), DbError);
    EXPECT_THROW(toSerial(QDate(99, 12, 31)), DbError);
    EXPECT_THROW(toSerial(QDate(10000, 1, 1)), DbError);
}

TEST(DateSerialTest, DayAndSecondsRollOver)
{
    EXPECT_DOUBLE_EQ(serialFromDayAndSeconds(45611, 86400 + 3600), 45612 + 1.0 / 24);
    // An hour before the base date is 1899-12-29 23:00.
    const double before = serialFromDayAndSeconds(0, -3600);
    // The serial must be about -1.9583 (day -1 plus 82800 seconds); plain -1/24 would read as
    // 01:00 on 30 December.
    EXPECT_EQ(fromSerial(before), QDateTime(QDate(1899, 12, 29), QTime(23, 0)));
    EXPECT_THROW(serialFromDayAndSeconds(2958466, 0), DbError);
}

struct TextCase
{
    const char* text;
    std::optional<double> serial;
};

TEST(DateSerialTest, ReadsIsoAndUsDateTexts)
{
    // Month comes first, so 7/3 is 3 July; 25/3 can only be day first and gives 25 March. The year
    // 45 is read as 1945.
    const TextCase cases[] = {
        {"2005-03-07", 38418},
        {"2005-03-07 14:00", 38418 + 14.0 / 24},
        {"2005-03-07T14:00:30", 38418 + (14 * 3600 + 30) / 86400.0},
        {"3/7/2005", 38418},
        {"3/7/05", 38418},
        {"1/1/45", 16438},
        {" 7/3/2005 2:00:00 PM ", 38536 + 14.0 / 24},
        {"25/3/2005", 38436},
        {"14:30", 14.5 / 24},
        {"2:30 pm", 14.5 / 24},
        {"12:00 AM", 0},
        {"2/30/2024", std::nullopt},
        {"13/13/2005", std::nullopt},
        {"25:00", std::nullopt},
        {"13:00 PM", std::nullopt},
        {"hello", std::nullopt},
        {"38418", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto serial = serialFromText(QString::fromUtf8(c.text));
        // Stops the test on a mismatch, so that the expected value is not dereferenced below when
        // it is empty. Midnight's 0 is a value, distinct from nullopt.
        ASSERT_EQ(serial.has_value(), c.serial.has_value());
        if (serial) {
            EXPECT_NEAR(*serial, *c.serial, 1e-9);
        }
    }
}

} // namespace
