/*
 * Walks the rows of classReports-Today, marks each in classReportHistory and runs its report when
 * the class meets on the given day.
 */
#include "devices/ScheduledReports.h"

#include "devices/ClassDays.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"

namespace ScheduledReports {

void runDue(Db::Connection& conn, const QDate& today, const Runner& run)
{
    auto rs = conn.openRecordset(QStringLiteral("SELECT * from [classReports-Today]"));
    for (; !rs->eof(); rs->moveNext()) {
        const QString schedule = rs->text(QStringLiteral("k"));
        // Written before the day check and the run, so a schedule whose class does not meet, or
        // whose report fails, is marked too.
        conn.execute(QStringLiteral("insert into [classReportHistory] (schedk, classtimek, [when]) "
                                    "values (?,?,?)"),
                     {schedule, rs->value(QStringLiteral("classtimek")), Db::toSerial(today)});
        if (!ClassDays::meetsOn(*rs, today))
            continue;
        const QString report = rs->text(QStringLiteral("reportk"));
        const bool direct = rs->text(QStringLiteral("printOptions")) == QLatin1String("default");
        // Only the run is guarded: a failing report must not stop the later schedules, while an
        // error from the insert leaves the loop.
        try {
            run(report, direct);
        } catch (const std::exception& e) {
            qCWarning(lcDevices).noquote() << "the scheduled report" << report << "of schedule"
                                           << schedule << "failed:" << e.what();
        }
    }
}

} // namespace ScheduledReports
