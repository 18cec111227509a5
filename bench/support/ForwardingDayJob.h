// A day's job that hands everything to the job it wraps, for benchmarks that note what its
// slices do.
#pragma once

#include "devices/ui/DayJob.h"

#include <memory>
#include <utility>

class ForwardingDayJob : public DayJob
{
public:
    explicit ForwardingDayJob(std::unique_ptr<DayJob> job) : m_job(std::move(job))
    {
        m_job->setWake([this] { wake(); });
    }
    bool done() const override { return m_job->done(); }
    bool waiting() const override { return m_job->waiting(); }
    void next() override { m_job->next(); }
    QString title() const override { return m_job->title(); }
    QString message() const override { return m_job->message(); }
    int step() const override { return m_job->step(); }
    int steps() const override { return m_job->steps(); }

protected:
    DayJob& job() { return *m_job; }

private:
    std::unique_ptr<DayJob> m_job;
};
