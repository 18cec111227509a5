// The end-of-day jobs of the background window: on the day's first tick (the first login of the
// day, or just after midnight) members' ratings are recalculated and due contract charges
// posted, each when its stored day is not today, then every open window reloads once. The run
// goes a slice at a time through the event loop, or waits for work a job does on a thread of its
// own, so the windows stay in use meanwhile; when it takes longer than a second its progress is
// shown.
#pragma once

#include "devices/ui/DayJob.h"

#include <QDateTime>
#include <functional>
#include <memory>

class QObject;
class frmProgress;

class DayChange
{
public:
    // Makes a job's slices afresh for each run.
    using Job = std::function<std::unique_ptr<DayJob>()>;
    struct Jobs
    {
        Job updateRatings;  // stores today as "Last Ratings"
        Job postDueCharges; // stores today as "Last Sched Pay"
        Job reloadAll;
    };
    // A job of one slice.
    static Job once(std::function<void()> work, const QString& title = {});

    // A job that ran and did not store today is tried again this long after.
    static constexpr int RetrySeconds = 60;
    // A run that goes on longer than this shows its progress.
    static constexpr int ProgressAfterMs = 1000;

    // With the program's own jobs.
    DayChange();
    explicit DayChange(Jobs jobs);
    ~DayChange();
    DayChange(const DayChange&) = delete;
    DayChange& operator=(const DayChange&) = delete;

    Jobs jobs;

    // One tick: starts the day's run when a job is due. Waits for the next tick while a
    // transaction is open; a run already going is never started again, and one that found a
    // transaction open at its next slice goes on from here.
    void tick();
    bool running() const { return m_run != nullptr; }
    // From when the next tick may have something to do: now while a run goes on or a job is due
    // (whatever holds it back), the retry's moment after a run that fell behind, otherwise the
    // next midnight. Nothing but the time of day makes a job due between ticks.
    QDateTime nextTickDue() const;
    // The progress window while it is shown.
    frmProgress* progress() const;
    // Ends the run going on: its progress window goes, and the work a job left on a thread is
    // waited for. What that work committed stays; the rest is made again at the next run.
    void stop();

private:
    struct Run;
    void schedule();
    void slice();
    void showProgress();
    void checkpoint();
    void finish();

    QDateTime m_retryAt;
    std::unique_ptr<QObject> m_context; // pending slices go with it
    std::unique_ptr<Run> m_run;         // ended before the context goes
    quint64 m_runs = 0;
};
