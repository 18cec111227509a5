// While the check of the school's file holds its writes back, a save or the closing made on the
// windows' thread waits for the check with the windows painting, under a notice that says why
// (Db::WriteGate::setWaiter). In force for the thread that makes it, while it lives.
#pragma once

#include <QString>

class WriteWaitNotice
{
public:
    WriteWaitNotice();
    ~WriteWaitNotice();
    WriteWaitNotice(const WriteWaitNotice&) = delete;
    WriteWaitNotice& operator=(const WriteWaitNotice&) = delete;

    // What the notice says.
    static QString text();
    // Takes the notice shown now, if any, off the screen: a message that ends the wait (the
    // check found damage) is not shown behind a notice that says the check still runs.
    static void hideShown();
};
