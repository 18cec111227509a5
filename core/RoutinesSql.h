// Date literals in SQL text, for the places where SQL text itself is kept (stored report SQL,
// saved views); statements that run bind their dates instead.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace Routines {

// "dateserial(2024,3,5)": the day of the date, numbers in plain decimal; the time is dropped.
QString sqldateserial(const QDate& date);
QString sqldateserial(const QDateTime& moment);

} // namespace Routines
