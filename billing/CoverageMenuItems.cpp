/*
 * Builds the context menu for one calendar day from the schedule's live periods, without changing
 * anything. A day without cover is offered a new period, and a covered one the commands that
 * delay, move, stretch or cut its coverage. The payment, delete and print items follow in both
 * cases. The conditions mirror the rules of CoverageCommands, so a change to one needs a look at
 * the other.
 */
#include "billing/CoverageMenuItems.h"

#include "billing/CoverageCommands.h"
#include "platform/db/JetFormat.h"
#include "recurrence/Scheduling.h"

#include <algorithm>

namespace CoverageMenuItems {

QString dayText(const QDate& day)
{
    return Scheduling::ordinalText(day.day()) +
           Db::jetFormat(day, QStringLiteral(" mmm yy")).toString();
}

QList<CoverageMenuItem> forDay(const CoverageSchedule& schedule, const QDate& day)
{
    const QString t = dayText(day);
    const CoverageMenuItem separator{QStringLiteral("-"), QString(), QString()};
    const bool covered = schedule.covers(day);
    const bool starts = CoverageCommands::livePeriodStartsOn(schedule, day);
    const bool ends = CoverageCommands::livePeriodEndsOn(schedule, day);
    const bool oneDay = std::any_of(schedule.periods.cbegin(), schedule.periods.cend(),
                                    [&](const CoveragePeriod& p) {
                                        return !p.deleted && p.startdate == day && p.enddate == day;
                                    });

    QList<CoverageMenuItem> items;
    if (!covered) {
        items.append({QStringLiteral("New cover period from the ") + t + QStringLiteral(" to..."),
                      QStringLiteral("pim-newcover"), QStringLiteral("newcover")});
    } else {
        // Delaying from the first day of a period is disabled because delayCover splits only a
        // period that began before the day. For 1-30 November it is disabled on the 1st and
        // enabled from the 2nd to the 30th.
        items.append({QStringLiteral("Delay coverage from ") + t + QStringLiteral(" to..."),
                      QStringLiteral("pim-delay"), QStringLiteral("splitmovecover"), !starts});
        items.append({QStringLiteral("Delay coverage and Alter Payments from ") + t +
                          QStringLiteral(" to..."),
                      QStringLiteral("pim-delayall"), QStringLiteral("delaycoverpay"), !starts});
        items.append({QStringLiteral("Change coverage start date to..."),
                      QStringLiteral("pim-moveto"), QStringLiteral("movecover")});
        items.append({QStringLiteral("Stretch this coverage to..."),
                      QStringLiteral("pim-stretchto"), QStringLiteral("stretchcover")});
        // On a one-day period both cut items drop out, and this separator would then stand
        // directly against the one added after the branch.
        if (!oneDay)
            items.append(separator);
        if (!starts)
            items.append({QStringLiteral("Cut cover to start on the ") + t,
                          QStringLiteral("pim-cutfront"), QStringLiteral("truncstart")});
        if (!ends)
            items.append({QStringLiteral("Cut cover to end on the ") + t,
                          QStringLiteral("pim-cutend"), QStringLiteral("truncend")});
    }
    items.append(separator);
    items.append({QStringLiteral("Alter Payments from ") + t + QStringLiteral(" to..."),
                  QStringLiteral("pim-delaypay"), QStringLiteral("delaypayments")});
    // The limit of two matches deletePeriod, which refuses to remove the last live period.
    items.append({QStringLiteral("Delete this coverage"), QStringLiteral("delete"),
                  QStringLiteral("deletecover"), schedule.livePeriodCount() >= 2});
    items.append(separator);
    items.append({QStringLiteral("Print..."), QStringLiteral("printer"), QStringLiteral("print")});
    return items;
}

} // namespace CoverageMenuItems
