// The date walk of the scanner clash check: the recurrence steps it takes, and the first date two
// class times share; and the time text of its message.
#include "schedule/ScannerWindows.h"

#include "tests/support/TalvoraTest.h"

using ScannerWindows::Repeat;

class ScannerWindowsTest : public TalvoraTest
{
};

TEST_F(ScannerWindowsTest, TheWalkFindsTheFirstDateBothClassTimesMeet)
{
    const QDate jan1(2024, 1, 1); // a Monday
    struct Case
    {
        const char* what;
        Repeat mine;
        Repeat other;
        QDate shared; // invalid: none
    };
    const Case cases[] = {
        {"fortnightly in the other weeks", {0, 2, jan1}, {0, 2, QDate(2024, 1, 8)}, {}},
        {"fortnightly in the same weeks",
         {0, 2, jan1},
         {0, 2, QDate(2024, 1, 15)},
         QDate(2024, 1, 15)},
        {"every 3 weeks against every 2",
         {0, 3, jan1},
         {0, 2, QDate(2024, 1, 8)},
         QDate(2024, 1, 22)},
        {"first Monday against fortnightly Mondays",
         {1, -1, jan1},
         {0, 2, QDate(2024, 1, 8)},
         QDate(2024, 2, 5)},
        {"fortnightly Mondays against the first Monday",
         {0, 2, QDate(2024, 1, 8)},
         {1, -1, jan1},
         QDate(2024, 2, 5)},
        {"the first Monday ending before they meet",
         {1, -1, jan1, QDate(2024, 2, 1)},
         {0, 2, QDate(2024, 1, 8)},
         {}},
        {"the other ending the day before they would meet",
         {0, 2, jan1},
         {0, 1, QDate(2024, 1, 8), QDate(2024, 1, 14)},
         {}},
        {"a lesson on the last day still counts",
         {0, 1, jan1, QDate(2024, 1, 15)},
         {0, 1, QDate(2024, 1, 15)},
         QDate(2024, 1, 15)},
        {"a week count of 0 on other weekdays", {0, 0, jan1}, {0, 0, QDate(2024, 1, 2)}, {}},
        {"a month count of 0 on other days", {1, 0, jan1}, {1, -3, QDate(2024, 1, 2)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QDate> shared = ScannerWindows::findSharedDate(c.mine, c.other);
        EXPECT_EQ(shared.value_or(QDate()), c.shared);
    }
}

TEST_F(ScannerWindowsTest, EveryStepMovesOnAndMonthlyDatesKeepTheirDay)
{
    const auto steps = [](QDate date, int kind, int freq, int count) {
        QList<QDate> dates;
        for (int i = 0; i < count; ++i) {
            ScannerWindows::nextLesson(date, kind, freq);
            dates << date;
        }
        return dates;
    };
    EXPECT_EQ(steps(QDate(2024, 1, 31), 1, 1, 4),
              QList<QDate>({QDate(2024, 3, 31), QDate(2024, 5, 31), QDate(2024, 7, 31),
                            QDate(2024, 8, 31)}));
    EXPECT_EQ(steps(QDate(2024, 2, 29), 1, 12, 1), QList<QDate>({QDate(2028, 2, 29)}));
    // Counts that would not move the date on still do.
    EXPECT_EQ(steps(QDate(2024, 1, 1), 0, 0, 1), QList<QDate>({QDate(2024, 1, 8)}));
    EXPECT_EQ(steps(QDate(2024, 1, 15), 1, 0, 1), QList<QDate>({QDate(2024, 2, 15)}));
    EXPECT_EQ(steps(QDate(2024, 1, 15), 1, -7, 1), QList<QDate>({QDate(2024, 2, 26)}))
        << "a code past the last week is the last week";
    // The same weekday in the named week of the next month, over the year's end too.
    EXPECT_EQ(steps(QDate(2024, 1, 1), 1, -1, 2),
              QList<QDate>({QDate(2024, 2, 5), QDate(2024, 3, 4)}));
    EXPECT_EQ(steps(QDate(2024, 12, 2), 1, -5, 1), QList<QDate>({QDate(2025, 1, 27)}));
    EXPECT_EQ(steps(QDate(2024, 1, 3), 1, -4, 1), QList<QDate>({QDate(2024, 2, 28)}));
}

TEST_F(ScannerWindowsTest, OnlyAWeeklyClassOnTheSameWeekdayMeetingEveryWeekClashesAtOnce)
{
    struct Case
    {
        int kind, freq, weekday, otherKind, otherFreq, otherDay;
        bool atOnce;
    };
    const Case cases[] = {
        {0, 1, 1, 0, 3, 1, true},   // every week against every third week
        {0, 3, 1, 0, 1, 1, true},   // and the other way round
        {0, 1, 1, 1, -1, 1, true},  // every Monday against the first Monday
        {1, -1, 1, 0, 1, 1, false}, // the monthly one is this one: the walk decides
        {0, 2, 1, 0, 2, 1, false},  // both fortnightly: the walk decides
        {0, 1, 1, 0, 1, 2, false},  // other weekdays
        {0, 1, 1, 1, 2, 1, false},  // every second month by date
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.freq << " against " << c.otherKind
                                        << "/" << c.otherFreq);
        EXPECT_EQ(ScannerWindows::clashesAtOnce(c.kind, c.freq, c.weekday, c.otherKind, c.otherFreq,
                                                c.otherDay),
                  c.atOnce);
    }
}

TEST_F(ScannerWindowsTest, TimesAreWrittenOnTheTwelveHourClockWrappingOverMidnight)
{
    useLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::pair<int, const char*> cases[] = {
        {1080, "6:00 PM"}, {1065, "5:45 PM"}, {0, "12:00 AM"},
        {45, "12:45 AM"},  {-20, "10:40 PM"}, {1500, "1:00 AM"},
    };
    for (const auto& [minutes, text] : cases)
        EXPECT_EQ(ScannerWindows::timeText(minutes), QLatin1String(text)) << minutes;
}
