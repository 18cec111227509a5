// The attendance matrix of a whole month, for a report run without an attendance window behind
// it (the scheduled class reports): every lesson attended in the month, each member with the
// grade of the lesson's art.
#pragma once

#include <QDate>

namespace Db {
class Connection;
}

namespace AttendPrintMonth {

// Refills `attendprint` with the attendance of the month of `day`, in one transaction.
void rebuild(Db::Connection& conn, const QDate& day);

} // namespace AttendPrintMonth
