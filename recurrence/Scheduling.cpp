// Calendar words and week-of-month dates.
#include "recurrence/Scheduling.h"

#include <array>

namespace Scheduling {

QString ordinalText(int n)
{
    // C++'s remainder keeps the sign of n, so negative numbers fall through to "th".
    const int lastDigit = n % 10;
    // The last two digits pick out the teens: 111 ends in 1 but also in 11, so it keeps "th",
    // while 121 gets "st".
    const int lastTwo = n % 100;
    const char* suffix = "th";
    if (lastDigit == 1 && lastTwo != 11)
        suffix = "st";
    else if (lastDigit == 2 && lastTwo != 12)
        suffix = "nd";
    else if (lastDigit == 3 && lastTwo != 13)
        suffix = "rd";
    return QString::number(n) + QLatin1String(suffix);
}

QString weekdayName(int weekday)
{
    static constexpr std::array<const char*, 7> names = {
        "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    if (weekday < 0 || weekday >= int(names.size()))
        return {};
    return QLatin1String(names[weekday]);
}

QString weekOfMonthName(int weekCode)
{
    static constexpr std::array<const char*, 5> names = {"1st", "2nd", "3rd", "4th", "Last"};
    // -1 maps to index 0 and -5 to 4; zero and positive codes come out negative and are refused
    // below.
    const int index = -weekCode - 1;
    if (index < 0 || index >= int(names.size()))
        return {};
    return QLatin1String(names[index]);
}

QDate nthWeekdayDate(int weekday, const QDate& date, int weekCode)
{
    if (!date.isValid() || weekCode < -5 || weekCode > -1)
        return {};
    // The middle day of the code's seven-day block: the wanted weekday lies at most three days
    // either side of it.
    const QDate base = weekCode == -5
                           ? QDate(date.year(), date.month(), date.daysInMonth()).addDays(-3)
                           : QDate(date.year(), date.month(), 4 + 7 * (-weekCode - 1));
    // How many days base lies after the wanted weekday, brought into -3..3 below so that the
    // result stays within the block. Base Thursday (4), wanted Sunday (0): 4 becomes -3, and base
    // moves three days forward.
    int diff = (base.dayOfWeek() - weekday) % 7; // dayOfWeek: Monday 1 .. Sunday 7
    if (diff > 3)
        diff -= 7;
    else if (diff < -3)
        diff += 7;
    return base.addDays(-diff);
}

bool inWeekOfMonth(const QDate& date, int weekCode)
{
    if (!date.isValid())
        return false;
    const int day = date.day();
    // In a 30-day month this means the 24th to the 30th, so the 24th to the 28th also belong to
    // code -4.
    if (weekCode == -5)
        return day > date.daysInMonth() - 7;
    if (weekCode < -4 || weekCode > -1)
        return false;
    const int firstDay = 1 + 7 * (-weekCode - 1);
    return day >= firstDay && day < firstDay + 7;
}

bool occursOn(const QDate& date, std::optional<int> weekday, const QDate& started, bool hasLastDate,
              const QDate& lastDate, std::optional<int> recurType, std::optional<int> recurFreq)
{
    if (!date.isValid() || !started.isValid() || !weekday || !recurType || !recurFreq)
        return false;
    if (started > date)
        return false;
    if (hasLastDate && (!lastDate.isValid() || lastDate < date))
        return false;
    const int freq = *recurFreq;
    const bool onWeekday = date.dayOfWeek() % 7 == *weekday; // dayOfWeek: Sunday is 7
    if (*recurType == 0) {
        if (!onWeekday)
            return false;
        // Started on a Wednesday, for Mondays every 2 weeks: the Mondays fall 5, 12 and 19 days
        // later, whole weeks 0, 1 and 2, so the first and third have lessons.
        return freq < 2 || (started.daysTo(date) / 7) % freq == 0;
    }
    if (freq < 0)
        return onWeekday && inWeekOfMonth(date, freq);
    if (date.day() != started.day())
        return false;
    // Days are left out since they already match: 15 November to the next 15 February is 12 + 2 -
    // 11 = 3 months, a lesson for a count of 3 but not of 2.
    const int months = (date.year() - started.year()) * 12 + date.month() - started.month();
    return freq < 1 || months % freq == 0;
}

} // namespace Scheduling
