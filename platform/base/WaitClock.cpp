/*
 * Reads the steady clock until a time is held; from then on time moves only by advance, which
 * sleep calls too instead of blocking the thread.
 */
#include "platform/base/WaitClock.h"

#include <chrono>
#include <optional>
#include <thread>

namespace {

std::optional<qint64>& fixedMs()
{
    static std::optional<qint64> ms;
    return ms;
}

std::function<void()>& whileSleeping()
{
    static std::function<void()> happen;
    return happen;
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

void sleep(qint64 ms)
{
    if (!fixedMs()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // Runs before the clock moves on, so the callback still reads the time at which the sleep
    // began.
    if (whileSleeping())
        whileSleeping()();
    advance(ms);
}

void setFixed()
{
    // nowMs gives the held value when there is one, so a second call leaves the time as it was.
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
    whileSleeping() = nullptr;
}

bool isFixed()
{
    return fixedMs().has_value();
}

void setWhileSleeping(std::function<void()> happen)
{
    whileSleeping() = std::move(happen);
}

} // namespace WaitClock
