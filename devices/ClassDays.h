// Whether the class time of a row (its columns day, started, cancelled, recurtype and recurfreq,
// as the scanner windows and the scheduled reports carry them) has a lesson on a day.
#pragma once

#include <QDate>

namespace Db {
class Recordset;
}

namespace ClassDays {

bool meetsOn(const Db::Recordset& row, const QDate& day);

} // namespace ClassDays
