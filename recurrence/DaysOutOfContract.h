// The days out of contract: attended days that a contract requirement demands a contract for
// and that no contract covers. The table is brought in line with the attendance, the
// requirements and the contracts after a save changes any of them, and the day-by-day check of
// a recorded attendance asks the same question for one member and one day.
#pragma once

#include <QString>

namespace Attendance {

// The saved query of the day-by-day check: parameters `themember` (member key) and `thedate`
// (the training day); its rows give the `contractconfigk` of every requirement that demands a
// contract of the member on that day when none covers it.
inline const QString requiredButUnsignedQuery =
    QStringLiteral("Contract Check - required but unsigned");
void registerContractQueries();

// Adds the uncovered days that the table lacks.
void addDaysOutOfContract(bool useTransaction, const QString& requirement = {});
// Removes the rows that a contract covers now or that no requirement demands any more (the
// member or the day left the requirement, or the attendance is gone).
void purgeDaysOutOfContract(bool useTransaction, const QString& requirement = {});

// Callers that hold a transaction of their own pass false; purge then add leaves the table
// equal to the uncovered days, whatever it held before. Database errors reach the caller.
// With a requirement key both touch only that requirement's rows: a save that changed one
// requirement or the coverage of one of its contracts gets the same table as from the whole
// upkeep, when the table was in line before, in a fraction of the time.

} // namespace Attendance
