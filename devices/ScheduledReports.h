// The reports scheduled for class times: each schedule due now and not yet handled today is
// marked handled for today and, when its class meets today, its report is run. A schedule whose
// print option is "default" prints without asking for anything.
#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace Db {
class Connection;
}

namespace ScheduledReports {

using Runner = std::function<void(const QString& reportKey, bool directPrint)>;

// Handles the due schedules in the order the database gives them. A report that fails is
// logged and the next schedule goes on; a database error reaches the caller.
void runDue(Db::Connection& conn, const QDate& today, const Runner& run);

} // namespace ScheduledReports
