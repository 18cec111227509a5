// The check of the whole school database that the start leaves for later: run on a thread of
// its own, through a connection of its own, while the program is in use.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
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

    // Starts checking the file at `path`; nothing when a check runs already.
    void start(const QString& path, Job job = {});
    // Ends a running check at once, and returns when its thread has ended; it reports nothing.
    void stop();
    bool isRunning() const { return m_running; }

signals:
    // Delivered in this object's thread once the check has ended: `damage` is the message that
    // names the file and what is damaged in it, empty when the file is whole or could not be
    // checked.
    void finished(const QString& damage);

private:
    void run(const QString& path, const Job& job);
    // What the check finds wrong, in a message for the user; empty when nothing.
    QString check(const QString& path, const Job& job);

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    Db::Connection* m_look = nullptr; // the thread's connection while it is open; under m_mutex
    std::atomic_bool m_running = false;
    std::atomic_bool m_stopping = false;
};
