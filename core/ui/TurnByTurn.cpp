#include "core/ui/TurnByTurn.h"

#include "core/DBCalls.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "platform/db/Connection.h"

#include <QApplication>
#include <QCoreApplication>
#include <QObject>
#include <QScopedValueRollback>
#include <QTimer>

namespace TurnByTurn {
namespace {

bool g_inStep = false;

// A zero wait would be posted beside what the last step posted (a window's paint, a view taking
// in its rows) and run with it in one turn.
constexpr int kTurnMs = 1;
// How often a step waiting for a box looks again.
constexpr int kBoxWaitMs = 50;

// The work in hand; the application owns it until it is through, and it ends before the
// application does.
class Turns : public QObject
{
public:
    Turns(std::function<bool()> step, std::function<void()> finished,
          std::function<void()> abandoned)
        : QObject(QCoreApplication::instance()), m_step(std::move(step)),
          m_finished(std::move(finished)), m_abandoned(std::move(abandoned))
    {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                [this] { end(m_abandoned); });
    }

    void next(int waitMs)
    {
        QTimer::singleShot(waitMs, this, [this] { take(); });
    }

private:
    void take()
    {
        if (Routines::closing() || !DBCalls::gConn().isOpen()) {
            end(m_abandoned);
            return;
        }
        // A window shown under an open menu leaves its menu bar reopening it at every close.
        if (Routines::boxOpen() || QApplication::activePopupWidget()) {
            next(kBoxWaitMs);
            return;
        }
        bool more = false;
        {
            const QScopedValueRollback<bool> inside(g_inStep, true);
            // A step that fails is told and ends the work where it got to.
            EventGuard::run([&] { more = m_step(); });
        }
        if (more)
            next(kTurnMs);
        else
            end(m_finished);
    }

    // What the work holds goes now, before whatever `last` opens or closes.
    void end(const std::function<void()>& last)
    {
        const std::function<void()> then = last;
        m_step = nullptr;
        m_finished = nullptr;
        m_abandoned = nullptr;
        disconnect(QCoreApplication::instance(), nullptr, this, nullptr);
        deleteLater();
        if (then)
            then();
    }

    std::function<bool()> m_step;
    std::function<void()> m_finished;
    std::function<void()> m_abandoned;
};

} // namespace

void run(std::function<bool()> step, std::function<void()> finished,
         std::function<void()> abandoned)
{
    (new Turns(std::move(step), std::move(finished), std::move(abandoned)))->next(kTurnMs);
}

bool inStep()
{
    return g_inStep;
}

} // namespace TurnByTurn
