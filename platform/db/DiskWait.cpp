#include "platform/db/DiskWait.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <pthread.h>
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
        m_changed.notify_all();
        return m_changed.wait_for(lock, after, [this] { return m_done; });
    }

    // Waits for the commit handed over; what it raised.
    std::exception_ptr awaitEnd()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_done; });
        return std::exchange(m_raised, nullptr);
    }

private:
    void serve()
    {
        pthread_setname_np(pthread_self(), "commit");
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
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    const std::function<void()>* m_commit = nullptr;
    bool m_done = false;
    bool m_ending = false;
    std::exception_ptr m_raised;
    std::thread m_thread; // last: started once the rest is made
};

struct Installed
{
    // Read by every thread that commits; the rest only by the owner.
    std::atomic<std::thread::id> owner;
    Notice notice;
    std::chrono::milliseconds after{0};
    std::unique_ptr<Committer> committer;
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

} // namespace

void setNotice(Notice notice, std::chrono::milliseconds after)
{
    Installed& state = installed();
    state.owner = std::thread::id();
    state.committer.reset();
    state.notice = std::move(notice);
    state.after = after;
    if (state.notice) {
        state.committer = std::make_unique<Committer>();
        state.owner = std::this_thread::get_id();
    }
}

void run(const std::function<void()>& commit, const std::function<void(bool committed)>& settle)
{
    Installed& state = installed();
    if (state.owner.load() != std::this_thread::get_id()) {
        runInPlace(commit, settle);
        return;
    }
    Committer& committer = *state.committer;
    std::exception_ptr raised;
    bool ended = committer.start(commit, state.after);
    const auto awaitEnd = [&committer, &raised, &ended] {
        if (!std::exchange(ended, true))
            raised = committer.awaitEnd();
    };
    if (ended) {
        raised = committer.awaitEnd();
    } else {
        try {
            state.notice(awaitEnd);
        } catch (...) {
            awaitEnd();
            settle(!raised);
            throw;
        }
        // A notice that did not wait: the connection is not given back before the commit ends.
        awaitEnd();
    }
    settle(!raised);
    if (raised)
        std::rethrow_exception(raised);
}

} // namespace Db::DiskWait
