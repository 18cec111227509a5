// What the event loop would run at its next turn, armed together: a posted call, a zero-ms timer
// and a socket notifier whose socket has data waiting (one end of a real pair of local sockets).
// Work that runs no event loop of its own leaves all three waiting until it has returned.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <memory>

class PendingEvents : public QObject
{
public:
    PendingEvents();
    ~PendingEvents() override;
    PendingEvents(const PendingEvents&) = delete;
    PendingEvents& operator=(const PendingEvents&) = delete;

    // Which of "posted", "timer" and "socket" have run, in the order they ran.
    const QStringList& ran() const { return m_ran; }
    // Whether any of them ran inside a step of work done a turn at a time (TurnByTurn).
    bool ranInsideAStep() const { return m_insideAStep; }
    // Lets the event loop turn until all three have run; false when they did not in 5 s.
    bool runAll();
    // Whether the thread's event dispatcher is glib's, which serves socket notifiers and posted
    // calls inside any processEvents whatever its flags.
    static bool glibDispatcher();

private:
    int m_fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    QStringList m_ran;
    bool m_insideAStep = false;

    void record(const QString& what);
};
