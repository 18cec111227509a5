// SIGTERM (the desktop session ending, a shutdown, `kill`) turned into an event of the program's
// loop, so that it ends by its closing road rather than at whatever instruction it was in.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

class TermSignal : public QObject
{
public:
    // From now until this goes, SIGTERM runs `handler` on the loop of the thread making it.
    explicit TermSignal(std::function<void()> handler);
    ~TermSignal() override;
    TermSignal(const TermSignal&) = delete;
    TermSignal& operator=(const TermSignal&) = delete;

private:
    void received();

    std::function<void()> m_handler;
    QSocketNotifier* m_notifier = nullptr;
};
