// A save that waits long for the disk shows it: the pointer turns busy while the windows' thread
// waits for the commit (Db::DiskWait). In force for the thread that makes it, while it lives.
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
