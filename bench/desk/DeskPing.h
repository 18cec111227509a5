// Pings a program's event loop from outside, as a window manager does (`_NET_WM_PING` sent to one
// of its windows, answered by the program once its event loop reads it), every 2 ms on a thread
// and an X connection of its own. The longest a ping waited for its answer within a stretch is
// the longest the desk could not answer a click.
#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class DeskPing
{
public:
    struct Stretch
    {
        double longestWaitMs = 0; // the longest a ping waited for its answer
        int pings = 0;            // sent within the stretch
        int unanswered = 0;       // still unanswered at its end
    };

    // Connects to the display $DISPLAY names; `error()` says why when it cannot.
    DeskPing();
    ~DeskPing();
    DeskPing(const DeskPing&) = delete;
    DeskPing& operator=(const DeskPing&) = delete;

    QString error() const { return m_error; }

    // A top-level window of process `pid` that answers pings and is mapped, whose name holds
    // `title` (any name when empty) and that is none of `known`; none after `wait`.
    std::optional<std::uint32_t> findWindow(qint64 pid, const QString& title,
                                            std::chrono::milliseconds wait,
                                            const std::vector<std::uint32_t>& known = {}) const;
    // Asks the window to close, as its close button does.
    void askToClose(std::uint32_t window);

    // Pings `window` from now on, every `every`, and starts a stretch.
    void start(std::uint32_t window,
               std::chrono::microseconds every = std::chrono::milliseconds(2));
    // Ends the stretch begun by start() or the last stretch() call, once every ping sent so far is
    // answered (or `wait` passed), and begins the next.
    Stretch stretch(std::chrono::milliseconds wait = std::chrono::seconds(20));
    // Stops pinging.
    void stop();

private:
    class Pinger;
    std::unique_ptr<Pinger> m_pinger;
    QString m_error;
};
