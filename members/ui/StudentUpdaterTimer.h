// The wait of the member-change broadcast between the last change and the refresh of the open
// windows. The program's wait runs on a QTimer; a test puts in one whose time it moves itself.
#pragma once

#include <functional>

class StudentUpdaterTimer
{
public:
    virtual ~StudentUpdaterTimer() = default;

    // One wait of `ms`, dropping any wait under way; when it ends, `timeout` runs once and the
    // timer is inactive again.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    // Set by the updater that owns the timer.
    std::function<void()> timeout;
};
