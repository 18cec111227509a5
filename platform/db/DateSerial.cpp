/*
 * Converts between calendar dates, times of day, text and serials. Reading a serial goes through
 * trySplitSerial(), which yields a signed day count and whole seconds into that day; splitSerial()
 * adds the error for callers that want one. Building a serial ends in serialOf(), which puts the
 * fraction on the side of the day count that the reading expects. Dates are held to kFirst ..
 * kLast in both directions, and serialFromText() checks that range itself so that bad text gives
 * no value instead of an error.
 */
#include "platform/db/DateSerial.h"

#include "platform/db/DbError.h"

#include <QRegularExpression>
#include <cmath>

namespace Db {
namespace {
const QDate kBase = serialBaseDate();
const QDate kFirst(100, 1, 1);
const QDate kLast(9999, 12, 31);
constexpr qint64 kSecondsPerDay = 86400;

void checkRange(const QDate& date)
{
    if (!date.isValid() || date < kFirst || date > kLast)
        throw DbError(QStringLiteral("Invalid date"));
}

// The calendar day and the time of day, the time rounded to whole seconds; a time that rounds
// up to midnight moves to the next day, forward in time for negative serials too. Nothing for a
// serial outside the valid dates.
std::optional<std::pair<qint64, int>> trySplitSerial(double serial)
{
    // The bounds are one day wider than the valid range so that times of the first day pass.
    if (!(serial > -657435.0 && serial < 2958466.0))
        return std::nullopt;
    // Truncation toward zero, not floor, fits the serial's form: -1.25 gives day -1 and 0.25 *
    // 86400 = 21600 seconds, which is 06:00. Serials between -1 and 0 therefore fall on day 0, as
    // their positive twins do.
    qint64 day = qint64(std::trunc(serial));
    qint64 seconds = std::llround(std::fabs(serial - std::trunc(serial)) * kSecondsPerDay);
    if (seconds >= kSecondsPerDay) {
        // Adding one is right for both signs: -1.999999 rounds to 86400 seconds on day -1 and
        // becomes day 0 at midnight.
        day += 1;
        seconds = 0;
    }
    // The rounding above can carry the last valid day into the year 10000, which the first test
    // cannot see.
    if (kBase.addDays(day) > kLast)
        return std::nullopt;
    return std::pair<qint64, int>{day, int(seconds)};
}

std::pair<qint64, int> splitSerial(double serial)
{
    const auto split = trySplitSerial(serial);
    if (!split)
        throw DbError(QStringLiteral("Invalid date serial: %1").arg(serial));
    return *split;
}

// Before the base date the day counts back while the time of day still counts forward.
double serialOf(qint64 days, double fraction)
{
    // Day -1 with fraction 0.25 gives -1.25; adding the fraction would give -0.75, which reads
    // back as day 0 at 18:00.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

int twoDigitYear(int year)
{
    return year < 30 ? 2000 + year : 1900 + year;
}

std::optional<QTime> timeFromParts(const QString& h, const QString& n, const QString& s,
                                   const QString& ampm)
{
    int hour = h.toInt();
    const int minute = n.toInt();
    const int second = s.isEmpty() ? 0 : s.toInt();
    if (!ampm.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        const bool pm = ampm.startsWith(QLatin1Char('p'), Qt::CaseInsensitive);
        // The remainder turns hour 12 into 0 before the afternoon is added: 12 AM is 0, 12 PM is
        // 12, 2 PM is 14.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    QTime time(hour, minute, second);
    // Refuses 24:00 and minutes or seconds of 60 and more.
    if (!time.isValid())
        return std::nullopt;
    return time;
}
} // namespace

double toSerial(const QDate& date)
{
    checkRange(date);
    return double(kBase.daysTo(date));
}

double toSerial(const QDate& date, const QTime& time)
{
    checkRange(date);
    const qint64 days = kBase.daysTo(date);
    // An invalid time counts as midnight. Milliseconds stay in the fraction; rounding to seconds
    // happens only when a serial is read.
    return serialOf(days, time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0);
}

double toSerial(const QDateTime& moment)
{
    return toSerial(moment.date(), moment.time());
}

QDate dateFromSerial(double serial)
{
    return kBase.addDays(splitSerial(serial).first);
}

std::optional<QDate> tryDateFromSerial(double serial)
{
    const auto split = trySplitSerial(serial);
    if (!split)
        return std::nullopt;
    return kBase.addDays(split->first);
}

QTime timeFromSerial(double serial)
{
    return QTime::fromMSecsSinceStartOfDay(splitSerial(serial).second * 1000);
}

QDateTime fromSerial(double serial)
{
    // One split serves both halves, so a time that rounds to midnight and the day it moves to stay
    // together.
    const auto [day, seconds] = splitSerial(serial);
    return QDateTime(kBase.addDays(day), QTime::fromMSecsSinceStartOfDay(seconds * 1000));
}

qint64 dayNumberOfSerial(double serial)
{
    return splitSerial(serial).first;
}

int secondsOfSerial(double serial)
{
    return splitSerial(serial).second;
}

double serialFromDayAndSeconds(qint64 dayNumber, qint64 seconds)
{
    // Whole days carry over first. Division truncates toward zero, so negative seconds may leave a
    // negative remainder, which borrows a day: day 1 with -3600 seconds becomes day 0 with 82800,
    // or 23:00.
    dayNumber += seconds / kSecondsPerDay;
    seconds %= kSecondsPerDay;
    if (seconds < 0) {
        seconds += kSecondsPerDay;
        dayNumber -= 1;
    }
    // Checked after the carry, since that can move the day across either end of the range.
    if (dayNumber < kBase.daysTo(kFirst) || dayNumber > kBase.daysTo(kLast))
        throw DbError(QStringLiteral("Invalid date"));
    return serialOf(dayNumber, double(seconds) / double(kSecondsPerDay));
}

std::optional<double> serialFromText(const QString& text)
{
    // Brings four capture groups into each pattern below: hour, minute, second and AM/PM.
    // timeGroup is the number of the first, 4 after the three date groups and 1 for a time alone.
    static const QString time =
        QStringLiteral(R"((\d{1,2}):(\d{1,2})(?::(\d{1,2}))?(?:\s*([AaPp][Mm]))?)");
    static const QRegularExpression iso(
        QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T]%1)?$)").arg(time));
    static const QRegularExpression us(
        QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{2}|\d{4})(?:\s+%1)?$)").arg(time));
    static const QRegularExpression timeOnly(QStringLiteral("^%1$").arg(time));

    const QString t = text.trimmed();
    QDate date;
    QRegularExpressionMatch m;
    int timeGroup = 0;
    if ((m = iso.match(t)).hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        timeGroup = 4;
    } else if ((m = us.match(t)).hasMatch()) {
        int year = m.captured(3).toInt();
        if (m.captured(3).size() == 2)
            year = twoDigitYear(year);
        const int first = m.captured(1).toInt();
        const int second = m.captured(2).toInt();
        date = QDate(year, first, second);
        // A day that cannot be a month reads as day/month: 25/3/2005 is 25 March.
        if (!date.isValid())
            date = QDate(year, second, first);
        timeGroup = 4;
    } else if ((m = timeOnly.match(t)).hasMatch()) {
        date = kBase;
        timeGroup = 1;
    } else {
        return std::nullopt;
    }
    // Catches dates invalid in either order, such as 13/13/2005, and keeps toSerial() below from
    // raising.
    if (!date.isValid() || date < kFirst || date > kLast)
        return std::nullopt;
    QTime clock(0, 0);
    // The time is optional after a date; when absent its hour group is empty and the clock stays
    // at midnight.
    if (!m.captured(timeGroup).isEmpty()) {
        const auto parsed = timeFromParts(m.captured(timeGroup), m.captured(timeGroup + 1),
                                          m.captured(timeGroup + 2), m.captured(timeGroup + 3));
        if (!parsed)
            return std::nullopt;
        clock = *parsed;
    }
    return toSerial(date, clock);
}

} // namespace Db
