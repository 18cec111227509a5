/*
 * Arms three kinds of event on construction and notes each one as its handler runs. A test does
 * its work between construction and runAll(): whatever ran() already lists by then was let through
 * by that work.
 */
#include "tests/support/PendingEvents.h"

#include "core/ui/TurnByTurn.h"

#include <QAbstractEventDispatcher>
#include <QTest>
#include <QTimer>
#include <sys/socket.h>
#include <unistd.h>

PendingEvents::PendingEvents()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, m_fds) != 0)
        qFatal("no pair of local sockets");
    m_notifier = std::make_unique<QSocketNotifier>(m_fds[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        // The byte is never read, so the socket stays readable: left enabled, the notifier would
        // fire again and push the count past the three runAll() waits for.
        m_notifier->setEnabled(false);
        record(QStringLiteral("socket"));
    });
    if (::write(m_fds[1], "x", 1) != 1)
        qFatal("the local socket took no data");
    QMetaObject::invokeMethod(
        this, [this] { record(QStringLiteral("posted")); }, Qt::QueuedConnection);
    QTimer::singleShot(0, this, [this] { record(QStringLiteral("timer")); });
}

void PendingEvents::record(const QString& what)
{
    m_ran << what;
    // Once set it stays set, whichever event came first.
    m_insideAStep = m_insideAStep || TurnByTurn::inStep();
}

PendingEvents::~PendingEvents()
{
    // The notifier goes before the descriptor it watches is closed.
    m_notifier.reset();
    ::close(m_fds[0]);
    ::close(m_fds[1]);
}

bool PendingEvents::runAll()
{
    return QTest::qWaitFor([this] { return m_ran.size() == 3; }, 5000);
}

bool PendingEvents::glibDispatcher()
{
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher && QByteArray(dispatcher->metaObject()->className()).contains("Glib");
}
