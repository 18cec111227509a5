// The flushes to disk (fsync, fdatasync) this process asks for, counted and optionally slowed, as
// on a disk whose flush takes that long. Linked into a program, or preloaded into one
// (LD_PRELOAD, with TALVORA_FLUSH_DELAY_MS for the delay and TALVORA_FLUSH_LOG for a file that
// gets a line of the thread's id and name at each flush, and TALVORA_FLUSH_FAIL with
// TALVORA_FLUSH_FAIL_FROM for flushes that fail with that error once that file is made), it
// stands in front of the C library's own; every flush still reaches the disk unless told to fail.
#pragma once

#include <chrono>

extern "C" {
int talvora_flushes_on_thread();
int talvora_flushes_in_all();
void talvora_set_flush_delay_us(long long microseconds);
void talvora_fail_flushes(int error);
void talvora_hold_flushes(int held);
int talvora_await_held_flushes(int count);
}

namespace FlushCounter {

// The flushes the calling thread has asked for since it started.
inline int onThisThread()
{
    return talvora_flushes_on_thread();
}

// The flushes every thread of the process has asked for.
inline int inAll()
{
    return talvora_flushes_in_all();
}

// Each flush from now on takes `delay` more (zero: as the disk takes it).
inline void setDelay(std::chrono::microseconds delay)
{
    talvora_set_flush_delay_us(delay.count());
}

// Each flush from now on fails with `error` (EIO, ENOSPC) without reaching the disk; 0: none
// fails.
inline void failWith(int error)
{
    talvora_fail_flushes(error);
}

// Each flush from now on waits until the flushes are let go again (then takes the delay).
inline void hold()
{
    talvora_hold_flushes(1);
}

// As hold(), for every thread but the calling one.
inline void holdOthers()
{
    talvora_hold_flushes(2);
}

inline void letGo()
{
    talvora_hold_flushes(0);
}

// Waits until `count` flushes are held; false if none came within a minute.
inline bool awaitHeld(int count)
{
    return talvora_await_held_flushes(count) != 0;
}

} // namespace FlushCounter
