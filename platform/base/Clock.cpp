#include "platform/base/Clock.h"

#include <optional>

namespace {
std::optional<QDateTime>& fixedMoment()
{
    static std::optional<QDateTime> moment;
    return moment;
}
} // namespace

namespace Clock {

QDateTime now()
{
    if (fixedMoment())
        return *fixedMoment();
    // Turning the system time into local time asks the time zone each time (a file check per
    // call), and queries call Date() once per row: within one second the answer is the same.
    thread_local qint64 lastSecond = -1;
    thread_local QDateTime lastMoment;
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    if (second != lastSecond) {
        lastMoment = QDateTime::fromSecsSinceEpoch(second, Qt::LocalTime);
        lastSecond = second;
    }
    return lastMoment;
}

QDate today()
{
    return now().date();
}

void setFixed(const QDateTime& moment)
{
    fixedMoment() = moment;
}

void advance(qint64 seconds)
{
    if (fixedMoment())
        fixedMoment() = fixedMoment()->addSecs(seconds);
}

void clearFixed()
{
    fixedMoment().reset();
}

bool isFixed()
{
    return fixedMoment().has_value();
}

} // namespace Clock
