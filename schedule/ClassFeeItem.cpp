/*
 * Turns a fee row and the lesson that brought it due into the item to bill, without reading or
 * writing the database. A row with no frequency returns early, its item type taken from linkk; for
 * the others the frequency code decides between a class time and a period. Since a period's end is
 * excluded, adjoining periods share a date but never a day.
 */
#include "schedule/ClassFeeItem.h"

#include "platform/db/JetFormat.h"

#include <QLocale>
#include <cstdlib>

namespace Attendance {
namespace {

// The program's short date, with its four-digit year: "1/1/30" would read back as 1930.
QString shortDate(const QDate& day)
{
    return Db::jetFormat(day, QStringLiteral("Short Date")).toString();
}

// The price of `minutes` at `price` for every `per` minutes, half to even at the fourth decimal.
Db::Currency pricedByMinutes(Db::Currency price, int minutes, int per)
{
    // Works in whole raw units, so no floating point enters the price. Raw 100001 for 45 minutes
    // per 30 gives 4500045 / 30 = 150001, rest 15: an exact half on an odd quotient, so the result
    // is 150002.
    const qint64 total = price.raw() * minutes;
    qint64 quotient = total / per;
    const qint64 twiceRest = 2 * std::abs(total % per);
    // Division truncates towards zero, so the correction moves away from zero, in the direction of
    // the total's sign.
    if (twiceRest > per || (twiceRest == per && quotient % 2 != 0))
        quotient += total < 0 ? -1 : 1;
    return Db::Currency::fromRaw(quotient);
}

} // namespace

ClassFeeItem classFeeItem(const FeeRow& row, const QString& classTime, const QDate& lesson)
{
    ClassFeeItem item;
    item.price = row.price;
    if (!row.frequency) {
        item.itemType = row.linkk;
        item.description = shortDate(lesson);
        item.classTime = classTime;
        return item;
    }
    item.itemType = row.itemk;
    item.link = row.linkk;
    const int year = lesson.year();
    const int month = lesson.month();
    const int frequency = *row.frequency;
    switch (frequency) {
    case 3:
    case 4:
    case 5:
        item.description = shortDate(lesson);
        item.classTime = classTime;
        if (frequency != 5) // priced per 30 or per 60 minutes of the lesson
            item.price = pricedByMinutes(row.price, row.duration, frequency == 3 ? 30 : 60);
        break;
    case 1:
        item.description = row.name + QStringLiteral(" (") +
                           QLocale().toString(lesson, QStringLiteral("MMM yyyy")) +
                           QLatin1Char(')');
        item.start = QDate(year, month, 1);
        item.end = item.start.addMonths(1);
        break;
    case 6:
        item.description = row.name + QStringLiteral(" (") + shortDate(lesson) + QLatin1Char(')');
        item.start = lesson;
        item.end = lesson.addDays(1);
        break;
    case 7:
        // Wednesday 15 May 2024 goes back 3 days to Sunday 12 May, and the period ends before 19
        // May; a Sunday goes back 0 days.
        item.start = lesson.addDays(-(lesson.dayOfWeek() % 7)); // Sunday is 7
        item.end = item.start.addDays(7);
        item.description = row.name + QStringLiteral(" (Week starting ") + shortDate(item.start) +
                           QLatin1Char(')');
        break;
    case 9: {
        // August gives 7 / 3 + 1 = 3, and the quarter then starts in month 3 * 3 - 2 = 7.
        const int quarter = (month - 1) / 3 + 1;
        item.description = row.name + QStringLiteral(" (%1 Q%2)").arg(year).arg(quarter);
        item.start = QDate(year, 3 * quarter - 2, 1);
        item.end = item.start.addMonths(3);
        break;
    }
    case 10: {
        // Integer division gives 0 for months 1 to 6 and 1 for 7 to 12, hence halves 1 and 2.
        const int half = month / 7 + 1;
        item.description = row.name + QStringLiteral(" (%1 H%2)").arg(year).arg(half);
        item.start = QDate(year, half == 1 ? 1 : 7, 1);
        item.end = item.start.addMonths(6);
        break;
    }
    case 11:
        item.description = row.name + QStringLiteral(" (%1)").arg(year);
        item.start = QDate(year, 1, 1);
        item.end = QDate(year + 1, 1, 1);
        break;
    default:
        break;
    }
    return item;
}

} // namespace Attendance
