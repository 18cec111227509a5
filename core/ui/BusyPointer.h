// The hourglass over the whole screen while a window is found or made, back to the default
// pointer when the work ends, whether it ends well or not.
#pragma once

class BusyPointer
{
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

    // Back to the default pointer now (before a modal dialog).
    void release();

private:
    bool m_set = false;
};
