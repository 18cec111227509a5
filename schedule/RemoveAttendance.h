// Taking a member's attendance at a lesson back: the attendance row, its days out of contract,
// and the charges its recording raised while nobody has paid them, all or nothing.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace Billing {
class cLedgerBlock;
}

namespace Attendance {

// Deletes the member's attendance at the class time's lesson of that day and the days out of
// contract it listed, and cancels, with their sales booked back on the ledger, the charges the
// recording raised that no payment is allocated to: the lesson's own fees, and a period fee once
// no other attendance of the member falls in its period. In one transaction; a database error
// leaves everything as it was and reaches the caller. Returns the descriptions of the charges
// kept because they are paid.
QStringList removeAttendance(const QString& member, const QString& classTime, const QDate& lesson);

// removeAttendance's work in its own transaction (a savepoint within the caller's), the charges
// booked back on the caller's ledger block, whose accounts the caller reloads once committed.
QStringList takeBackLesson(const QString& member, const QString& classTime, const QDate& lesson,
                           Billing::cLedgerBlock& ledger);

} // namespace Attendance
