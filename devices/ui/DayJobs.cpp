#include "devices/ui/DayJobs.h"

#include "billing/DueCharges.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKind.h"
#include "schedule/Ratings.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace DayJobs {
namespace {

class RatingsJob : public DayJob
{
public:
    bool done() const override { return m_run.done(); }
    void next() override { m_run.next(); }
    QString title() const override { return QStringLiteral("Updating Ratings"); }
    QString message() const override { return m_run.message(); }
    int step() const override { return m_run.art(); }
    int steps() const override { return m_run.arts(); }

private:
    Attendance::DailyRatingRun m_run;
};

// The charges raised on a thread of their own, all in one transaction however many are due.
class ChargesJob : public DayJob
{
public:
    bool done() const override { return m_charges && !m_charges->running(); }
    void next() override
    {
        if (!m_charges)
            m_charges = std::make_unique<Financials::DueChargesApart>(
                [this] { wake(); }, [] { return !Routines::closing(); });
    }
    bool waiting() const override { return m_charges && m_charges->running(); }
    QString title() const override { return QStringLiteral("Contract Charges"); }

private:
    std::unique_ptr<Financials::DueChargesApart> m_charges;
};

// The windows open when the reload starts; one closed meanwhile is passed over. A list that
// reloads in slices takes as many as it needs, the others one each.
class ReloadJob : public DayJob
{
public:
    ReloadJob()
    {
        for (QWidget* window : WindowFactory::loadedInOrder())
            m_windows << window;
    }
    bool done() const override { return m_next >= m_windows.size(); }
    bool waiting() const override { return m_turn; }
    void next() override
    {
        reloadOne();
        // The next slice waits a turn of the event loop: made at once, it would run before the
        // windows' timers and paints that fell due during this one, and two slices would make
        // one wait.
        if (done())
            return;
        m_turn = true;
        QTimer::singleShot(0, &m_context, [this] {
            m_turn = false;
            wake();
        });
    }
    QString title() const override { return QStringLiteral("Updating Windows"); }
    int step() const override { return int(m_next); }
    int steps() const override { return int(m_windows.size()); }

private:
    void reloadOne()
    {
        const QPointer<QWidget> window = m_windows.value(m_next);
        auto* sliced = qobject_cast<SlicedReload*>(window.data());
        if (!sliced || !WindowKinds::traitsOf(window).mainList) {
            ++m_next;
            m_started = false;
            if (window)
                Routines::reloadwindow(window);
            return;
        }
        if (!m_started) {
            m_started = true;
            sliced->startReload();
        }
        if (sliced->reloadSlice()) {
            ++m_next;
            m_started = false;
        }
    }

    QList<QPointer<QWidget>> m_windows;
    qsizetype m_next = 0;
    bool m_started = false; // the window at m_next has begun its slices
    bool m_turn = false;    // the event loop's turn between two slices is still to come
    QObject m_context;      // the turn's timer goes with the job
};

} // namespace

DayChange::Jobs standard()
{
    return {[] { return std::make_unique<RatingsJob>(); },
            [] { return std::make_unique<ChargesJob>(); },
            [] { return std::make_unique<ReloadJob>(); }};
}

} // namespace DayJobs
