// The member-change broadcast. A window that changed a member hands the member's key to add();
// a broadcast publishes the queued keys as the SQL in-list keylist and calls updateMembers on
// every loaded window that shows members (MemberListener), which reads keylist during the call.
// Changes made without `now` go out together, 3 seconds after the last of them, so a class
// checking in at the door refreshes the open lists once.
#pragma once

#include "members/ui/StudentUpdaterTimer.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class cStudentUpdater : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWaitMs = 3000;
    // From this many keys on, a broadcast shows its progress.
    static constexpr int kProgressFrom = 11;

    // Without a timer of its own, the wait runs on a QTimer.
    explicit cStudentUpdater(QObject* parent = nullptr);
    cStudentUpdater(std::unique_ptr<StudentUpdaterTimer> timer, QObject* parent = nullptr);
    ~cStudentUpdater() override;

    // Queues the member key k. A non-empty art (an art key, or "all" for every art) first
    // recomputes the member's ratings without telling any window; the broadcast tells them.
    // Without hold, now broadcasts at once and otherwise starts the wait afresh; with hold the
    // key waits for the sender's doUpdates, or for whoever broadcasts next. A failing
    // recompute still queues the key, then passes its error on.
    void add(const QString& k, bool hold, bool now, const QString& art);

    // Broadcasts the queued keys; nothing on an empty queue. Called while a broadcast is still
    // calling windows (from a window it calls), it leaves the keys queued
    // and the running broadcast goes round once more at its end, so every window reads one
    // batch's keylist for the whole of its call. A window that fails is logged and passed over.
    void doUpdates();
    // doUpdates after a save that committed: a window that fails is passed over as there, and
    // the first failure is raised once every window was called, for the save to tell.
    void doUpdatesOrRaise();

    // The update-mode protocol of list fillers: removed becomes a copy of the latest
    // broadcast's keys; each member the filler finds again is dropped from it (every
    // occurrence); what stays are the members whose rows go.
    void refillRemoved();
    void dropRemoved(const QString& k);
    const QStringList& removed() const { return m_removed; }

    // The keys of the latest broadcast as 'k1','k2' (each quoted for SQL), in the order they
    // were queued, repeated keys repeated; empty before the first broadcast.
    const QString& keylist() const { return m_keylist; }
    // The same keys as they were queued.
    const QStringList& batch() const { return m_batch; }

    StudentUpdaterTimer& tmrAttendance() { return *m_timer; }
    // Tests: the wait runs on `timer` from now on; a wait under way is dropped.
    void setTimer(std::unique_ptr<StudentUpdaterTimer> timer);
    // The end of the wait: the timer stops and the queue is broadcast.
    void tmrAttendance_Timer();

private:
    void listenToTimer();
    void broadcastQueue();

    std::unique_ptr<StudentUpdaterTimer> m_timer;
    QStringList m_queue;
    QStringList m_batch;
    QStringList m_removed;
    QString m_keylist;
    bool m_broadcasting = false;
    bool m_goAgain = false;
    QString m_firstFailure; // of the broadcasts since doUpdatesOrRaise began; null for none
};

namespace Members {

// The member-change broadcast of this login, made on first use and dropped with the session,
// queue and all.
cStudentUpdater& studentUpdater();

} // namespace Members
