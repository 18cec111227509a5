// The check of the whole school database that the start leaves for later, on a thread of its own
// while the program is in use. It holds nothing of the school's file for long: it copies the file
// in one short read (SQLite's backup) into a private file in the home folder, then checks the
// copy at the least priority for as long as that takes, and removes it. Where the copy finds no
// room (or cannot be made), the check is left out for that start and the log says why.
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

    // What a check does on its connection to the copy of the file: the damage it finds, in
    // words for the user, or nothing. The whole file's integrity check unless another is given.
    using Job = std::function<QString(Db::Connection& look)>;
    // Told on the check's own thread, as soon as the check has ended and closed its connection,
    // what finished will carry; never for a check that was stopped.
    using Decided = std::function<void(const QString& damage)>;

    // Starts checking the file at `path`; nothing when a check runs already.
    void start(const QString& path, Job job = {}, Decided decided = {});
    // Ends a running check (one still copying the file once the copy is made), removes its copy,
    // and returns when its thread has ended; it reports nothing.
    void stop();
    bool isRunning() const { return m_running; }
    // Returns once the check's thread has ended, without turning the event loop; a check not
    // stopped still reports through it: for tests.
    void waitUntilEnded();
    // What finished carried, once it has been emitted.
    const std::optional<QString>& result() const { return m_result; }

    // Where a check copies the file: one name in the home folder, since one copy of the program
    // runs on a home at a time. A copy found there at a start was left by a session that ended
    // without closing, and goes.
    static QString copyPath();

signals:
    // Delivered in this object's thread once the check has ended: `damage` is the message that
    // names the file and what is damaged in it, or says that it could not be checked (kept
    // busy, unreadable); empty when the file is whole, or when the check was left out.
    void finished(const QString& damage);

private:
    void run(const QString& path, const QString& copy, const Job& job, const Decided& decided);
    // What the check finds wrong, in a message for the user; empty when nothing, or when it was
    // left out; none when it was stopped.
    std::optional<QString> check(const QString& path, const QString& copy, const Job& job);

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    Db::Connection* m_look = nullptr; // the thread's connection to the copy; under m_mutex
    std::atomic_bool m_running = false;
    std::atomic_bool m_stopping = false;
    std::optional<QString> m_result;
};
