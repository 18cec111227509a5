#include "platform/base/BackgroundPriority.h"

#if defined(__linux__)
#include <cerrno>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace BackgroundPriority {

namespace {
constexpr int kLeastPriority = 19;

#if defined(__linux__)
// On Linux a nice value belongs to the thread named by its id, not to the whole process.
id_t thisThread()
{
    return static_cast<id_t>(::syscall(SYS_gettid));
}
#endif
} // namespace

void yieldToTheDesk()
{
#if defined(__linux__)
    ::setpriority(PRIO_PROCESS, thisThread(), kLeastPriority);
#endif
}

bool idleClassThisThread()
{
#if defined(__linux__)
    return ::sched_getscheduler(static_cast<pid_t>(thisThread())) == SCHED_IDLE;
#else
    return false;
#endif
}

int niceOfThisThread()
{
#if defined(__linux__)
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, thisThread());
    return errno == 0 ? nice : 0;
#else
    return 0;
#endif
}

} // namespace BackgroundPriority
