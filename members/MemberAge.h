// The age the member window shows beside the date of birth.
#pragma once

#include <QDate>
#include <QString>

namespace MemberAge {

// Whole years and months since the birth date as "7 years 3 months", "1 year 1 month" or
// "0 year 7 months" (the plural only above 1; days are not shown); "" for no date.
QString describe(const QDate& born);

} // namespace MemberAge
