// Calendar words and week-of-month dates.
#include "recurrence/Scheduling.h"

#include <array>

namespace Scheduling {

QString ordinalText(int n)
{
    // C++'s remainder keeps the sign of n, so negative numbers fall through to "th".
    const int lastDigit = n % 10;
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
    int diff = (base.dayOfWeek() - weekday) % 7; // dayOfWeek: Monday 1 .. Sunday 7
    if (diff > 3)
        diff -= 7;
    else if (diff < -3)
        diff += 7;
    return base.addDays(-diff);
}

} // namespace Scheduling
