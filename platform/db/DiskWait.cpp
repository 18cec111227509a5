#include "platform/db/DiskWait.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace Db::DiskWait {
namespace {

// The thread that commits for the waiting one: one commit at a time, handed over and back.
class Committer
{
public:
    Committer() : m_thread([this] { serve(); }) {}
    ~Committer()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    Committer(const Committer&) = delete;
    Committer& operator=(const Committer&) = delete;

    // Hands `commit` over; true once it has ended, false if it still runs after `after`.
    bool start(const std::function<void()>& commit, std::chrono::milliseconds after)
    {
        std::unique_lock lock(m_mutex);
        m_commit = &commit;
        m_done = false;
        m_raised = nullptr;
        m_wake = nullptr;
        m_changed.notify_all();
        return m_changed.wait_for(lock, after, [this] { return m_done; });
    }

    bool done()
    {
        const std::lock_guard lock(m_mutex);
        return m_done;
    }

    // Waits for the commit handed over; what it raised.
    std::exception_ptr awaitEnd()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_done; });
        return std::exchange(m_raised, nullptr);
    }

    void onEnd(std::function<void()> wake)
    {
        std::unique_lock lock(m_mutex);
        if (!m_done) {
            m_wake = std::move(wake);
            return;
        }
        lock.unlock();
        if (wake)
            wake();
    }

private:
    void serve()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_ending || m_commit; });
            if (m_ending)
                return;
            const std::function<void()>* commit = std::exchange(m_commit, nullptr);
            lock.unlock();
            std::exception_ptr raised;
            try {
                (*commit)();
            } catch (...) {
                raised = std::current_exception();
            }
            lock.lock();
            m_raised = raised;
            m_done = true;
            const std::function<void()> wake = std::exchange(m_wake, nullptr);
            m_changed.notify_all();
            if (wake) {
                lock.unlock();
                wake();
                lock.lock();
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    const std::function<void()>* m_commit = nullptr;
    bool m_done = false;
    bool m_ending = false;
    std::exception_ptr m_raised;
    std::function<void()> m_wake;
    std::thread m_thread; // last: started once the rest is made
};

// One commit waited for on the installing thread.
class CommitWait final : public Wait
{
public:
    CommitWait(Committer& committer, const std::function<void(bool)>& settle)
        : m_committer(committer), m_settle(settle)
    {}

    bool ended() const override { return m_settled || m_committer.done(); }

    void finish() override
    {
        if (m_settled)
            return;
        m_settled = true;
        m_raised = m_committer.awaitEnd();
        try {
            m_settle(!m_raised);
        } catch (...) {
            if (!m_raised)
                m_raised = std::current_exception();
        }
    }

    void onEnd(std::function<void()> wake) override { m_committer.onEnd(std::move(wake)); }

    void raiseWhatWasRaised() const
    {
        if (m_raised)
            std::rethrow_exception(m_raised);
    }

private:
    Committer& m_committer;
    const std::function<void(bool)>& m_settle;
    bool m_settled = false;
    std::exception_ptr m_raised;
};

struct Installed
{
    // Read by every thread that commits; the rest only by the owner.
    std::atomic<std::thread::id> owner;
    Notice notice;
    std::chrono::milliseconds after{0};
    std::unique_ptr<Committer> committer;
    CommitWait* shown = nullptr; // a wait the notice has, until it is over
};

Installed& installed()
{
    static Installed state;
    return state;
}

void runInPlace(const std::function<void()>& commit, const std::function<void(bool)>& settle)
{
    try {
        commit();
    } catch (...) {
        settle(false);
        throw;
    }
    settle(true);
}

bool owns(const Installed& state)
{
    return state.owner.load() == std::this_thread::get_id();
}

} // namespace

void setNotice(Notice notice, std::chrono::milliseconds after)
{
    Installed& state = installed();
    state.owner = std::thread::id();
    state.committer.reset();
    state.notice = std::move(notice);
    state.after = after;
    state.shown = nullptr;
    if (state.notice) {
        state.committer = std::make_unique<Committer>();
        state.owner = std::this_thread::get_id();
    }
}

void run(const std::function<void()>& commit, const std::function<void(bool committed)>& settle)
{
    Installed& state = installed();
    if (!owns(state)) {
        runInPlace(commit, settle);
        return;
    }
    // A commit asked for while a wait is shown: the shown one ends first, this one in place.
    if (state.shown) {
        state.shown->finish();
        runInPlace(commit, settle);
        return;
    }
    CommitWait wait(*state.committer, settle);
    if (!state.committer->start(commit, state.after)) {
        state.shown = &wait;
        struct Unshown
        {
            Installed& state;
            ~Unshown() { state.shown = nullptr; }
        } unshown{state};
        try {
            state.notice(wait);
        } catch (...) {
            wait.finish();
            throw;
        }
    }
    wait.finish();
    wait.raiseWhatWasRaised();
}

void finishShown()
{
    Installed& state = installed();
    if (owns(state) && state.shown)
        state.shown->finish();
}

} // namespace Db::DiskWait
