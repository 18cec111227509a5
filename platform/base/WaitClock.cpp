#include "platform/base/WaitClock.h"

#include <chrono>
#include <optional>

namespace {

std::optional<qint64>& fixedMs()
{
    static std::optional<qint64> ms;
    return ms;
}

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

namespace WaitClock {

qint64 nowMs()
{
    return fixedMs() ? *fixedMs() : steadyMs();
}

void setFixed()
{
    fixedMs() = nowMs();
}

void advance(qint64 ms)
{
    if (fixedMs())
        *fixedMs() += ms;
}

void clearFixed()
{
    fixedMs().reset();
}

bool isFixed()
{
    return fixedMs().has_value();
}

} // namespace WaitClock
