// The check of the whole school database that the start leaves for later: run on a thread of
// its own, through a connection of its own, while the program is in use. A write of the
// program's own that waits for a lock ends the check's read (another program's checkpoint may be
// waiting for it with the write lock held), and the check starts again after a pause.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace Db {
class Connection;
}

class BackgroundCheck : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundCheck(QObject* parent = nullptr);
    ~BackgroundCheck() override; // stops a check that still runs

    // What a check does on its connection to the file: the damage it finds, in words for the
    // user, or nothing. The whole file's quick check unless another is given.
    using Job = std::function<QString(Db::Connection& look)>;
    // Told on the check's own thread, as soon as the check has ended and closed its connection,
    // what finished will carry; never for a check that was stopped.
    using Decided = std::function<void(const QString& damage)>;

    // Starts checking the file at `path`; nothing when a check runs already.
    void start(const QString& path, Job job = {}, Decided decided = {});
    // Ends a running check at once, and returns when its thread has ended; it reports nothing.
    void stop();
    bool isRunning() const { return m_running; }
    // Returns once the check's thread has ended, without turning the event loop; a check not
    // stopped still reports through it: for tests.
    void waitUntilEnded();
    // What finished carried, once it has been emitted.
    const std::optional<QString>& result() const { return m_result; }

signals:
    // Delivered in this object's thread once the check has ended: `damage` is the message that
    // names the file and what is damaged in it, or says that it could not be checked (kept
    // busy, unreadable); empty when the file is whole.
    void finished(const QString& damage);

private:
    void run(const QString& path, const Job& job, const Decided& decided);
    // What the check finds wrong, in a message for the user; empty when nothing; none when it
    // was stopped, or gave way to a write of the program's own and is to be made again.
    std::optional<QString> check(const QString& path, const Job& job);

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::condition_variable m_wake;   // ends the pause after giving way, for stop()
    Db::Connection* m_look = nullptr; // the thread's connection while it is open; under m_mutex
    std::atomic_bool m_running = false;
    std::atomic_bool m_stopping = false;
    std::optional<QString> m_result;
};
