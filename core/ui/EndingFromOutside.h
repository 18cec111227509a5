// SIGTERM (logout, shutdown, `kill`) and the desktop session's end close the program by its
// closing road, asking nothing, from the moment this is made: the program makes it before its
// start, so that a start ended so ends as the program's own exit does, with success.
#pragma once

#include <memory>

class TermSignal;
class QObject;

namespace Routines {

class EndingFromOutside
{
public:
    EndingFromOutside();
    ~EndingFromOutside();
    EndingFromOutside(const EndingFromOutside&) = delete;
    EndingFromOutside& operator=(const EndingFromOutside&) = delete;

    // Whether one is in force.
    static bool active();

private:
    std::unique_ptr<TermSignal> m_term;
    std::unique_ptr<QObject> m_quitFilter;
    std::unique_ptr<QObject> m_sessionEnds;
};

} // namespace Routines
