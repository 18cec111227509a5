/*
 * Arms a timerfd on the realtime clock with an absolute moment and, through a socket notifier,
 * turns its becoming readable into rang. Each ring clears m_set, so the owner must call setAt
 * again for another. When the descriptor cannot be had or armed, a single-shot timer takes its
 * place.
 */
#include "platform/base/WallClockAlarm.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

WallClockAlarm::WallClockAlarm(QObject* parent) : QObject(parent)
{
    m_fd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &WallClockAlarm::onReadable);
}

WallClockAlarm::~WallClockAlarm()
{
    // The notifier goes first, so that it never watches a closed descriptor.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

void WallClockAlarm::setAt(const QDateTime& moment)
{
    m_moment = moment;
    m_set = true;
    // A zero it_value would disarm the timer, so a moment at or before the epoch becomes 1 ms.
    const qint64 ms = qMax<qint64>(1, moment.toMSecsSinceEpoch());
    itimerspec spec{};
    spec.it_value.tv_sec = time_t(ms / 1000);
    spec.it_value.tv_nsec = long(ms % 1000) * 1000000L;
    if (m_fd >= 0 &&
        ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0)
        return;
    // No alarm of the system's: a timer that counts from now, as near as can be.
    const qint64 wait = qMax<qint64>(0, QDateTime::currentDateTime().msecsTo(moment));
    QTimer::singleShot(std::chrono::milliseconds(wait), this, [this, moment] {
        // Earlier single shots are not cancelled: one whose moment was replaced or stopped fails
        // this test and stays quiet.
        if (m_set && m_moment == moment) {
            m_set = false;
            emit rang();
        }
    });
}

void WallClockAlarm::stop()
{
    m_set = false;
    if (m_fd < 0)
        return;
    const itimerspec none{};
    ::timerfd_settime(m_fd, 0, &none, nullptr);
}

void WallClockAlarm::onReadable()
{
    // Either the moment's tick or ECANCELED for a clock that was set: both ring.
    std::uint64_t ticks = 0;
    if (::read(m_fd, &ticks, sizeof ticks) < 0 && errno == EAGAIN)
        return;
    if (!m_set)
        return;
    m_set = false;
    emit rang();
}
