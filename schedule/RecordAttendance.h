// Recording one member at one lesson: the attendance row, the pay-per-class charges and the
// days out of contract it brings, all or nothing.
#pragma once

#include <QDate>
#include <QString>

namespace Attendance {

// Records the member at the class time's lesson of that day, once: a second call for the same
// member, class time and day changes nothing. With raiseCharges the fees the lesson brings due
// are billed first. True when the attendance exists afterwards; false when the day is no date
// or the database refused a step, in which case nothing of the call is left and the reason is
// logged. Keys are bound, whoever supplied them.
bool recordAttendance(const QString& member, const QString& classTime, int day, int month, int year,
                      bool raiseCharges);

// Lists the day as out of contract under every requirement that demands a contract of the
// member on that day when none covers it. Part of recordAttendance; errors reach the caller.
void checkContractDays(const QString& member, const QString& classTime, const QDate& day);

} // namespace Attendance
