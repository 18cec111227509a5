#include "devices/ui/DayChange.h"

#include "core/DBCalls.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/SliceHold.h"
#include "core/ui/frmProgress.h"
#include "devices/ui/DayJobs.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/CheckpointApart.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <thread>
#include <vector>

namespace {

class OnceJob : public DayJob
{
public:
    OnceJob(QString title, std::function<void()> work)
        : m_title(std::move(title)), m_work(std::move(work))
    {}
    bool done() const override { return m_done; }
    void next() override
    {
        m_done = true;
        if (m_work)
            m_work();
    }
    QString title() const override { return m_title; }

private:
    QString m_title;
    std::function<void()> m_work;
    bool m_done = false;
};

// The file's checkpoint, run on a thread and a connection of its own: after a job that wrote
// much, the next commit would otherwise copy it all back into the file on the UI thread. A file
// put at the path since the run began is left as it was put. `done` is called on the context's
// thread when the checkpoint has ended.
class Checkpoint
{
public:
    Checkpoint(const QString& path, const std::optional<Db::FileId>& file, QObject* context,
               std::function<void()> done)
        : m_thread([path, file, context, done = std::move(done)] {
              Db::emptyLogOf(path, file);
              QMetaObject::invokeMethod(context, done, Qt::QueuedConnection);
          })
    {}
    ~Checkpoint() { m_thread.join(); }
    Checkpoint(const Checkpoint&) = delete;
    Checkpoint& operator=(const Checkpoint&) = delete;

private:
    std::thread m_thread;
};

// A job runs when there is one and its stored day is not today.
bool isDue(qint32 lastDay, qint32 today, const DayChange::Job& job)
{
    return lastDay != today && job;
}

} // namespace

std::unique_ptr<DayJob> DayJob::once(const QString& title, std::function<void()> work)
{
    return std::make_unique<OnceJob>(title, std::move(work));
}

struct DayChange::Run
{
    struct Stage
    {
        QString what; // for the log
        Job make;
        std::function<bool()> storedToday; // none for the reload
        std::unique_ptr<DayJob> job;
    };
    std::vector<Stage> stages;
    size_t stage = 0;
    QDateTime started;
    QString database;               // the file the run began on; none in a program without one
    std::optional<Db::FileId> file; // that file as the program opened it
    bool behind = false;
    bool reloadQueued = false;
    bool scheduled = false;
    bool waiting = false; // a transaction was open: the next tick goes on
    quint64 id = 0;
    std::unique_ptr<frmProgress> window;
    std::unique_ptr<Checkpoint> checkpoint; // while it runs, the run waits for it
};

DayChange::Job DayChange::once(std::function<void()> work, const QString& title)
{
    return [work = std::move(work), title] { return DayJob::once(title, work); };
}

DayChange::DayChange() : DayChange(DayJobs::standard()) {}

DayChange::DayChange(Jobs jobs) : jobs(std::move(jobs)), m_context(std::make_unique<QObject>()) {}

DayChange::~DayChange() = default;

frmProgress* DayChange::progress() const
{
    return m_run ? m_run->window.get() : nullptr;
}

void DayChange::stop()
{
    m_run.reset();
    // A slice or a progress that was due goes with the context it was due on.
    m_context = std::make_unique<QObject>();
}

void DayChange::tick()
{
    if (m_run) {
        if (m_run->waiting && !Db::inTransaction()) {
            m_run->waiting = false;
            schedule();
        }
        return;
    }
    if (Db::inTransaction())
        return;
    const QDateTime now = Clock::now();
    if (m_retryAt.isValid() && now < m_retryAt)
        return;
    m_retryAt = {};

    const auto today = qint32(Db::toSerial(Clock::today()));
    DBCalls::SettingsCache& settings = DBCalls::settings();
    auto run = std::make_unique<Run>();
    run->started = now;
    if (DBCalls::gConn().isOpen()) {
        run->database = DBCalls::gConn().path();
        run->file = DBCalls::gConn().openedFile();
    }
    const auto due = [&](qint32 lastDay, const QString& what, const Job& job,
                         qint32 DBCalls::SettingsCache::*day) {
        if (!isDue(lastDay, today, job))
            return;
        run->stages.push_back(
            {what, job, [day, today] { return DBCalls::settings().*day == today; }, nullptr});
    };
    due(settings.gLastRatings, QStringLiteral("the ratings of the day"), jobs.updateRatings,
        &DBCalls::SettingsCache::gLastRatings);
    due(settings.gLastSchedPay, QStringLiteral("the due contract charges"), jobs.postDueCharges,
        &DBCalls::SettingsCache::gLastSchedPay);
    if (run->stages.empty())
        return;
    run->id = ++m_runs;
    m_run = std::move(run);
    schedule();
}

QDateTime DayChange::nextTickDue() const
{
    const QDateTime now = Clock::now();
    if (m_run || Db::inTransaction())
        return now;
    if (m_retryAt.isValid() && now < m_retryAt)
        return m_retryAt;
    const auto today = qint32(Db::toSerial(now.date()));
    const DBCalls::SettingsCache& settings = DBCalls::settings();
    if (isDue(settings.gLastRatings, today, jobs.updateRatings) ||
        isDue(settings.gLastSchedPay, today, jobs.postDueCharges))
        return now;
    return QDateTime(now.date().addDays(1), QTime(0, 0));
}

void DayChange::schedule()
{
    if (!m_run || m_run->scheduled || m_run->checkpoint)
        return;
    if (m_run->stage < m_run->stages.size()) {
        const Run::Stage& stage = m_run->stages[m_run->stage];
        if (stage.job && stage.job->waiting())
            return;
    }
    m_run->scheduled = true;
    QTimer::singleShot(0, m_context.get(), [this] { slice(); });
}

void DayChange::slice()
{
    Run& run = *m_run;
    run.scheduled = false;
    // A window just shown draws itself before the next slice.
    if (SliceHold::held()) {
        run.scheduled = true;
        SliceHold::whenFree([context = QPointer<QObject>(m_context.get()), this, id = run.id] {
            if (!context || !m_run || m_run->id != id)
                return;
            m_run->scheduled = false;
            schedule();
        });
        return;
    }
    // The program is ending, or closed its database meanwhile: nothing more of this run.
    if (Routines::closing() ||
        (!run.database.isEmpty() &&
         (!DBCalls::gConn().isOpen() || DBCalls::gConn().path() != run.database))) {
        m_run.reset();
        return;
    }
    // A save holds a transaction open (a question it asks): the next tick goes on.
    if (Db::inTransaction()) {
        run.waiting = true;
        return;
    }
    if (run.stage >= run.stages.size()) {
        finish();
        return;
    }
    Run::Stage& stage = run.stages[run.stage];
    showProgress();
    const quint64 id = run.id;
    const bool ok = EventGuard::runLogged(lcDevices(), stage.what, [this, &stage, id] {
        if (!stage.job) {
            stage.job = stage.make();
            if (stage.job) {
                stage.job->setWake([this, id] {
                    if (m_run && m_run->id == id)
                        schedule();
                });
            }
        }
        if (stage.job && !stage.job->done())
            stage.job->next();
    });
    if (!m_run)
        return;
    if (ok && stage.job && stage.job->waiting()) {
        // No slice comes while it waits: the progress is shown when it is due.
        if (!run.window) {
            const quint64 id = run.id;
            const qint64 due = qMax<qint64>(0, ProgressAfterMs - run.started.msecsTo(Clock::now()));
            QTimer::singleShot(due, m_context.get(), [this, id] {
                if (m_run && m_run->id == id)
                    showProgress();
            });
        }
        return;
    }
    if (!ok || !stage.job || stage.job->done()) {
        if (stage.storedToday && !stage.storedToday())
            run.behind = true;
        // A job that wrote has its writes put into the file apart, not by the next commit.
        const bool wrote = bool(stage.storedToday);
        ++run.stage;
        if (run.stage == run.stages.size() && !run.reloadQueued && jobs.reloadAll) {
            run.reloadQueued = true;
            run.stages.push_back(
                {QStringLiteral("reloading the open windows"), jobs.reloadAll, {}, nullptr});
        }
        if (wrote && !run.database.isEmpty())
            checkpoint();
    }
    schedule();
}

void DayChange::showProgress()
{
    Run& run = *m_run;
    if (run.stage >= run.stages.size())
        return;
    const Run::Stage& stage = run.stages[run.stage];
    if (!stage.job)
        return;
    if (!run.window && run.started.msecsTo(Clock::now()) >= ProgressAfterMs) {
        run.window = std::make_unique<frmProgress>();
        run.window->show();
    }
    if (run.window) {
        run.window->setWindowTitle(stage.job->title());
        run.window->pb()->setRange(0, qMax(0, stage.job->steps()));
        run.window->pb()->setValue(qBound(0, stage.job->step(), run.window->pb()->maximum()));
        run.window->lblmsg()->setText(stage.job->message());
    }
}

void DayChange::checkpoint()
{
    const quint64 id = m_run->id;
    m_run->checkpoint =
        std::make_unique<Checkpoint>(m_run->database, m_run->file, m_context.get(), [this, id] {
            if (!m_run || m_run->id != id)
                return;
            m_run->checkpoint.reset();
            schedule();
        });
}

void DayChange::finish()
{
    if (m_run->behind)
        m_retryAt = m_run->started.addSecs(RetrySeconds);
    m_run.reset();
}
