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

    void run(const std::function<void()>& commit, std::chrono::milliseconds after,
             const Notice& notice)
    {
        std::unique_lock lock(m_mutex);
        m_commit = &commit;
        m_done = false;
        m_raised = nullptr;
        m_changed.notify_all();
        const bool waited = !m_changed.wait_for(lock, after, [this] { return m_done; });
        if (waited) {
            lock.unlock();
            notice(true);
            lock.lock();
            m_changed.wait(lock, [this] { return m_done; });
        }
        const std::exception_ptr raised = std::exchange(m_raised, nullptr);
        lock.unlock();
        if (waited)
            notice(false);
        if (raised)
            std::rethrow_exception(raised);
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

void run(const std::function<void()>& commit)
{
    Installed& state = installed();
    if (state.owner.load() != std::this_thread::get_id()) {
        commit();
        return;
    }
    state.committer->run(commit, state.after, state.notice);
}

} // namespace Db::DiskWait
