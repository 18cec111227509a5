#include "tests/support/flushes/FlushCounter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

using Flush = int (*)(int);

thread_local int t_flushes = 0;
std::atomic<int> g_flushes{0};
// Below zero: not yet read from the environment.
std::atomic<long long> g_delayUs{-1};

long long delayUs()
{
    long long delay = g_delayUs.load();
    if (delay < 0) {
        const char* ms = std::getenv("TALVORA_FLUSH_DELAY_MS");
        delay = ms ? std::atoll(ms) * 1000 : 0;
        long long unread = -1;
        g_delayUs.compare_exchange_strong(unread, delay);
        delay = g_delayUs.load();
    }
    return delay;
}

// Flushes held back: each waits here until let go (at most a minute, so that a test that never
// lets go fails instead of hanging).
std::mutex g_holdMutex;
std::condition_variable g_holdChanged;
bool g_held = false;
std::thread::id g_notHeld; // a thread whose flushes go on while the others are held
int g_waiting = 0;         // flushes held now

void waitWhileHeld()
{
    std::unique_lock lock(g_holdMutex);
    if (!g_held || std::this_thread::get_id() == g_notHeld)
        return;
    ++g_waiting;
    g_holdChanged.notify_all();
    g_holdChanged.wait_for(lock, std::chrono::minutes(1), [] { return !g_held; });
    --g_waiting;
}

// With TALVORA_FLUSH_LOG, each flush adds a line to that file: the thread's id and name.
void logFlush()
{
    static const int log = [] {
        const char* path = std::getenv("TALVORA_FLUSH_LOG");
        return path ? ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644) : -1;
    }();
    if (log < 0)
        return;
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    char line[64];
    const int length =
        std::snprintf(line, sizeof line, "%ld %s\n", long(::syscall(SYS_gettid)), name);
    if (length > 0) {
        [[maybe_unused]] const auto written = ::write(log, line, std::size_t(length));
    }
}
// Below or at zero: flushes reach the disk; else each fails with this error, as on a disk that
// could not store what was written.
std::atomic<int> g_failWith{0};

// With TALVORA_FLUSH_FAIL (an error number) and TALVORA_FLUSH_FAIL_FROM (a file), each flush of a
// program a test started fails with that error once the test has made that file.
int failingFromEnvironment()
{
    static const char* const from = std::getenv("TALVORA_FLUSH_FAIL_FROM");
    static const int error = [] {
        const char* text = std::getenv("TALVORA_FLUSH_FAIL");
        return text ? std::atoi(text) : 0;
    }();
    return from && error > 0 && ::access(from, F_OK) == 0 ? error : 0;
}

int counted(const char* name, int fd)
{
    static const Flush fsyncs[2] = {reinterpret_cast<Flush>(dlsym(RTLD_NEXT, "fsync")),
                                    reinterpret_cast<Flush>(dlsym(RTLD_NEXT, "fdatasync"))};
    const Flush real = fsyncs[name[1] == 'd' ? 1 : 0];
    ++t_flushes;
    ++g_flushes;
    if (const int error = std::max(g_failWith.load(), failingFromEnvironment()); error > 0) {
        errno = error;
        return -1;
    }
    const int result = real(fd);
    logFlush();
    waitWhileHeld();
    if (const long long delay = delayUs(); delay > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
    return result;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int fsync(int fd)
{
    return counted("fsync", fd);
}

__attribute__((visibility("default"))) int fdatasync(int fd)
{
    return counted("fdatasync", fd);
}

__attribute__((visibility("default"))) int talvora_flushes_on_thread()
{
    return t_flushes;
}

__attribute__((visibility("default"))) int talvora_flushes_in_all()
{
    return g_flushes.load();
}

__attribute__((visibility("default"))) void talvora_set_flush_delay_us(long long microseconds)
{
    g_delayUs = microseconds < 0 ? 0 : microseconds;
}

__attribute__((visibility("default"))) void talvora_fail_flushes(int error)
{
    g_failWith = error;
}

__attribute__((visibility("default"))) void talvora_hold_flushes(int held)
{
    {
        const std::lock_guard lock(g_holdMutex);
        g_held = held != 0;
        g_notHeld = held == 2 ? std::this_thread::get_id() : std::thread::id();
    }
    g_holdChanged.notify_all();
}

__attribute__((visibility("default"))) int talvora_await_held_flushes(int count)
{
    std::unique_lock lock(g_holdMutex);
    return g_holdChanged.wait_for(lock, std::chrono::minutes(1),
                                  [count] { return g_waiting >= count; });
}
}
