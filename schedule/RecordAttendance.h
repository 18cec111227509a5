// Recording one member at one lesson: the attendance row, the pay-per-class charges and the
// days out of contract it brings, all or nothing.
#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace Billing {
class cLedgerBlock;
}

namespace Attendance {

// Records the member at the class time's lesson of that day, once: a second call for the same
// member, class time and day changes nothing. With raiseCharges the fees the lesson brings due
// are billed first. True when the attendance exists afterwards; false when the day is no date
// or the database refused a step, in which case nothing of the call is left and the reason is
// logged. Keys are bound, whoever supplied them. The account windows then read the accounts
// charged; with `readAfter` that reading is left to the caller (set to it, to run once it is
// saved and to tell the user when that fails), else a failure of it is logged. With `ratedArt`
// the member's rating in that art is written in the same transaction, told to no window.
bool recordAttendance(const QString& member, const QString& classTime, int day, int month, int year,
                      bool raiseCharges, std::function<void()>* readAfter = nullptr,
                      const QString& ratedArt = {});

// recordAttendance's work in its own transaction (a savepoint within the caller's), the
// charges booked on the caller's ledger block. True when the attendance is new, false when it
// was there already. Errors reach the caller.
bool recordLesson(const QString& member, const QString& classTime, const QDate& lesson,
                  bool raiseCharges, Billing::cLedgerBlock& ledger);

// Has the open account windows reload the accounts the committed block touched. A window that
// fails to reload leaves the attendance work done: the failure is logged, naming `after`.
void reloadAccountsAfter(Billing::cLedgerBlock& ledger, const QString& after);

// Lists the day as out of contract under every requirement that demands a contract of the
// member on that day when none covers it. Part of recordAttendance; errors reach the caller.
void checkContractDays(const QString& member, const QString& classTime, const QDate& day);

} // namespace Attendance
