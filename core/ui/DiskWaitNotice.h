// A save that waits long for the disk keeps the desk live: the pointer turns busy and the desk's
// events go on until the commit is stored (Db::DiskWait), but for the user's input and timers,
// which wait for the next turn, and closes, asked again once the save is over. In force for the
// thread that makes it, while it lives.
#pragma once

#include <chrono>

class DiskWaitNotice
{
public:
    // How long a save waits before its wait is shown: a disk that flushes in 10 ms saves well
    // within it.
    static constexpr std::chrono::milliseconds After{50};

    DiskWaitNotice();
    ~DiskWaitNotice();
    DiskWaitNotice(const DiskWaitNotice&) = delete;
    DiskWaitNotice& operator=(const DiskWaitNotice&) = delete;
};
