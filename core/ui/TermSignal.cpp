#include "core/ui/TermSignal.h"

#include "platform/base/LogCategories.h"

#include <QLoggingCategory>
#include <QSocketNotifier>
#include <csignal>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {
// The ends of the pipe the handler writes to; only one TermSignal at a time listens.
int g_termPipe[2] = {-1, -1};
struct sigaction g_previousTerm = {};

void onTermSignal(int)
{
    const char byte = 1;
    // Nothing else is safe in a signal handler; a full pipe already holds a signal.
    [[maybe_unused]] const auto written = ::write(g_termPipe[0], &byte, 1);
}

void setTermHeld(int how)
{
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ::pthread_sigmask(how, &term, nullptr);
}
} // namespace

void TermSignal::holdUntilListened()
{
    setTermHeld(SIG_BLOCK);
}

void TermSignal::releaseUnlistened()
{
    setTermHeld(SIG_UNBLOCK);
}

TermSignal::TermSignal(std::function<void()> handler) : m_handler(std::move(handler))
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_termPipe) != 0) {
        qCWarning(lcUi) << "SIGTERM will end the program at once: no pipe for it";
        setTermHeld(SIG_UNBLOCK);
        return;
    }
    m_notifier = new QSocketNotifier(g_termPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TermSignal::received);
    struct sigaction action = {};
    action.sa_handler = onTermSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &g_previousTerm);
    // A signal held since the start reaches the handler now.
    setTermHeld(SIG_UNBLOCK);
}

TermSignal::~TermSignal()
{
    if (!m_notifier)
        return;
    ::sigaction(SIGTERM, &g_previousTerm, nullptr);
    delete m_notifier;
    ::close(g_termPipe[0]);
    ::close(g_termPipe[1]);
    g_termPipe[0] = g_termPipe[1] = -1;
}

void TermSignal::received()
{
    char bytes[16];
    while (::read(g_termPipe[1], bytes, sizeof bytes) > 0) {
    }
    qCInfo(lcUi) << "SIGTERM: the program closes";
    m_handler();
}
