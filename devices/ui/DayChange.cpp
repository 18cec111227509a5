#include "devices/ui/DayChange.h"

#include "billing/DueCharges.h"
#include "core/DBCalls.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "platform/base/Clock.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "schedule/ui/RatingRuns.h"

#include <QScopedValueRollback>

DayChange::DayChange()
    : DayChange(Jobs{[] { Schedule::updateArtRatings(QStringLiteral("all"), false); },
                     [] { Financials::postduecharges(); }, [] { Routines::reloadall(); }})
{}

DayChange::DayChange(Jobs jobs) : jobs(std::move(jobs)) {}

void DayChange::tick()
{
    if (m_running || Db::inTransaction())
        return;
    const QDateTime now = Clock::now();
    if (m_retryAt.isValid() && now < m_retryAt)
        return;
    m_retryAt = {};
    QScopedValueRollback<bool> running(m_running, true);

    const auto today = qint32(Db::toSerial(Clock::today()));
    DBCalls::SettingsCache& settings = DBCalls::settings();
    bool ran = false;
    bool behind = false;
    const auto runFor = [&](qint32& lastDay, const QString& what,
                            const std::function<void()>& job) {
        if (lastDay == today || !job)
            return;
        ran = true;
        EventGuard::runLogged(lcDevices(), what, job);
        if (lastDay != today)
            behind = true;
    };
    runFor(settings.gLastRatings, QStringLiteral("the ratings of the day"), jobs.updateRatings);
    runFor(settings.gLastSchedPay, QStringLiteral("the due contract charges"), jobs.postDueCharges);
    if (ran && jobs.reloadAll)
        EventGuard::runLogged(lcDevices(), QStringLiteral("reloading the open windows"),
                              jobs.reloadAll);
    if (behind)
        m_retryAt = now.addSecs(RetrySeconds);
}
