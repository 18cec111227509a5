#include "tests/support/flushes/FlushCounter.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <thread>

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

int counted(const char* name, int fd)
{
    static const Flush fsyncs[2] = {reinterpret_cast<Flush>(dlsym(RTLD_NEXT, "fsync")),
                                    reinterpret_cast<Flush>(dlsym(RTLD_NEXT, "fdatasync"))};
    const Flush real = fsyncs[name[1] == 'd' ? 1 : 0];
    ++t_flushes;
    ++g_flushes;
    const int result = real(fd);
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
}
