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
    QDateTime t = QDateTime::currentDateTime();
    return t.addMSecs(-t.time().msec());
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
