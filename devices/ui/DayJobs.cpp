#include "devices/ui/DayJobs.h"

#include "billing/DueCharges.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/WindowFactory.h"
#include "schedule/Ratings.h"

#include <QPointer>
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

// The windows open when the reload starts; one closed meanwhile is passed over.
class ReloadJob : public DayJob
{
public:
    ReloadJob()
    {
        for (QWidget* window : WindowFactory::loadedInOrder())
            m_windows << window;
    }
    bool done() const override { return m_next >= m_windows.size(); }
    void next() override
    {
        const QPointer<QWidget> window = m_windows.value(m_next++);
        if (window)
            Routines::reloadwindow(window);
    }
    QString title() const override { return QStringLiteral("Updating Windows"); }
    int step() const override { return int(m_next); }
    int steps() const override { return int(m_windows.size()); }

private:
    QList<QPointer<QWidget>> m_windows;
    qsizetype m_next = 0;
};

} // namespace

DayChange::Jobs standard()
{
    return {[] { return std::make_unique<RatingsJob>(); },
            DayChange::once([] { Financials::postduecharges(Financials::WindowsReload::Later); },
                            QStringLiteral("Contract Charges")),
            [] { return std::make_unique<ReloadJob>(); }};
}

} // namespace DayJobs
