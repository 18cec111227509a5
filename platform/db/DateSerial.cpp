#include "platform/db/DateSerial.h"

#include "platform/db/DbError.h"

#include <cmath>

namespace Db {
namespace {
const QDate kBase(1899, 12, 30);
constexpr double kMinSerial = -657434.0; // 100-01-01
constexpr double kMaxSerial = 2958465.999999;

// Milliseconds of the day, rounded to the nearest second as Jet's stored times are.
int msecsOfFraction(double fraction)
{
    qint64 secs = std::llround(fraction * 86400.0);
    if (secs >= 86400)
        secs = 86399;
    return int(secs * 1000);
}
} // namespace

double toSerial(const QDate& date)
{
    return double(kBase.daysTo(date));
}

double toSerial(const QDate& date, const QTime& time)
{
    const double days = double(kBase.daysTo(date));
    const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0;
    return days >= 0 ? days + fraction : days - fraction;
}

double toSerial(const QDateTime& moment)
{
    return toSerial(moment.date(), moment.time());
}

QDate dateFromSerial(double serial)
{
    if (!(serial >= kMinSerial && serial <= kMaxSerial))
        throw DbError(QStringLiteral("Invalid date serial: %1").arg(serial));
    // A time that rounds up to midnight belongs to the next day.
    double whole = std::trunc(serial);
    double fraction = std::fabs(serial - whole);
    if (std::llround(fraction * 86400.0) >= 86400)
        whole += serial >= 0 ? 1 : -1;
    return kBase.addDays(qint64(whole));
}

QTime timeFromSerial(double serial)
{
    double fraction = std::fabs(serial - std::trunc(serial));
    if (std::llround(fraction * 86400.0) >= 86400)
        fraction = 0;
    return QTime::fromMSecsSinceStartOfDay(msecsOfFraction(fraction));
}

QDateTime fromSerial(double serial)
{
    return QDateTime(dateFromSerial(serial), timeFromSerial(serial));
}

} // namespace Db
