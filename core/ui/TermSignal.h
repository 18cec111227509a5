// SIGTERM (the desktop session ending, a shutdown, `kill`) turned into an event of the program's
// loop, so that it ends by its closing road rather than at whatever instruction it was in.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

class TermSignal : public QObject
{
public:
    // Called first in main(): a SIGTERM that comes before a TermSignal listens waits for it,
    // instead of ending the program half started. Threads made meanwhile keep it held, so that
    // the thread that listens is the one it reaches.
    static void holdUntilListened();
    // A copy that will not listen (one that hands its command line over) takes SIGTERM as the
    // system does again.
    static void releaseUnlistened();

    // From now until this goes, SIGTERM runs `handler` on the loop of the thread making it; one
    // that came before is run at the loop's next turn.
    explicit TermSignal(std::function<void()> handler);
    ~TermSignal() override;
    TermSignal(const TermSignal&) = delete;
    TermSignal& operator=(const TermSignal&) = delete;

private:
    void received();

    std::function<void()> m_handler;
    QSocketNotifier* m_notifier = nullptr;
};
