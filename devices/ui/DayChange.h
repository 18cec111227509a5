// The end-of-day jobs of the background window: on the day's first tick (the first login of the
// day, or just after midnight) members' ratings are recalculated and due contract charges
// posted, each when its stored day is not today, then every open window reloads once.
#pragma once

#include <QDateTime>
#include <functional>

class DayChange
{
public:
    struct Jobs
    {
        std::function<void()> updateRatings;  // stores today as "Last Ratings"
        std::function<void()> postDueCharges; // stores today as "Last Sched Pay"
        std::function<void()> reloadAll;
    };

    // A job that ran and did not store today is tried again this long after.
    static constexpr int RetrySeconds = 60;

    // With the program's own jobs.
    DayChange();
    explicit DayChange(Jobs jobs);

    Jobs jobs;

    // One tick. Waits for the next while a transaction is open, or while an earlier run is
    // still going (a progress display lets timers run). A failing job is logged, never shown.
    void tick();

private:
    QDateTime m_retryAt;
    bool m_running = false;
};
