// One of the day's jobs, done a slice at a time so that the windows go on between slices; what
// it tells the progress window while it goes.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class DayJob
{
public:
    virtual ~DayJob() = default;

    virtual bool done() const = 0;
    // One slice, short enough not to hold up the windows. A slice that raises ends the job.
    virtual void next() = 0;

    virtual QString title() const = 0;
    virtual QString message() const { return {}; }
    // How far the job is, out of steps() (0: no bar to show).
    virtual int step() const { return 0; }
    virtual int steps() const { return 0; }

    // True while work a slice left going on another thread has not ended; the run then makes no
    // slice until the job calls wake().
    virtual bool waiting() const { return false; }
    void setWake(std::function<void()> wake) { m_wake = std::move(wake); }

    // A job of one slice.
    static std::unique_ptr<DayJob> once(const QString& title, std::function<void()> work);

protected:
    void wake() const
    {
        if (m_wake)
            m_wake();
    }

private:
    std::function<void()> m_wake;
};
