// A save that waits long for the disk keeps the desk drawn: the pointer turns busy and, until the
// commit is stored (Db::DiskWait), the windows are drawn and the window manager answered, and
// nothing else of the program runs. Whatever was asked meanwhile (a close, the program's end, a
// timer, a queued call, a link's data, a window activated, the user's input) runs once the
// handler that saved has returned to its loop, as it was asked. In force for the thread that
// makes it, while it lives.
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
