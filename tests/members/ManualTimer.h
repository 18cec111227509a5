// A wait whose time the test moves itself, so that the 3-second waits of the member broadcast
// run without waiting.
#pragma once

#include "members/ui/StudentUpdaterTimer.h"

#include <optional>

class ManualTimer : public StudentUpdaterTimer
{
public:
    void start(int ms) override
    {
        m_endsAt = m_now + ms;
        m_lastWait = ms;
    }
    void stop() override { m_endsAt.reset(); }
    bool isActive() const override { return m_endsAt.has_value(); }

    // Moves the time on by ms; a wait that ends meanwhile fires once.
    void advance(int ms)
    {
        m_now += ms;
        if (m_endsAt && *m_endsAt <= m_now) {
            m_endsAt.reset();
            timeout();
        }
    }
    int lastWait() const { return m_lastWait; }

private:
    qint64 m_now = 0;
    std::optional<qint64> m_endsAt;
    int m_lastWait = 0;
};
