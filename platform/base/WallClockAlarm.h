// An alarm at a moment of the time of day, for work that waits for the date to change: it rings
// at that moment by the system's clock, also when the computer slept through it (it rings on
// waking), and at once when the system's clock is set, so that its owner can look again. A
// timer that counts milliseconds would ring late after a sleep, and at the old moment after the
// clock was set.
#pragma once

#include <QDateTime>
#include <QObject>

class QSocketNotifier;

class WallClockAlarm : public QObject
{
    Q_OBJECT
public:
    explicit WallClockAlarm(QObject* parent = nullptr);
    ~WallClockAlarm() override;
    WallClockAlarm(const WallClockAlarm&) = delete;
    WallClockAlarm& operator=(const WallClockAlarm&) = delete;

    // Rings once at `moment` (at once when it has passed); replaces the moment set before.
    void setAt(const QDateTime& moment);
    void stop();
    bool isSet() const { return m_set; }
    // The moment set; invalid when none.
    QDateTime moment() const { return m_set ? m_moment : QDateTime(); }

signals:
    // The moment has come, or the system's clock was set: the owner sets the next moment.
    void rang();

private:
    void onReadable();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QDateTime m_moment;
    bool m_set = false;
};
