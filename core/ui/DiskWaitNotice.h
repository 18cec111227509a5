// A save that waits long for the disk blocks the windows' thread plainly, as desktop programs do:
// after a moment the pointer turns busy, and nothing of the program runs until the commit is
// stored (Db::DiskWait). What the user types or clicks meanwhile waits in the window system's
// queue and reaches its window once the handler that saved has returned. In force for the thread
// that makes it, while it lives.
#pragma once

#include <chrono>

class DiskWaitNotice
{
public:
    // How long a save waits before the pointer turns busy: a disk that flushes in 10 ms saves
    // well within it.
    static constexpr std::chrono::milliseconds After{50};

    DiskWaitNotice();
    ~DiskWaitNotice();
    DiskWaitNotice(const DiskWaitNotice&) = delete;
    DiskWaitNotice& operator=(const DiskWaitNotice&) = delete;
};
