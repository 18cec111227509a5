// Failure messages show dates and money as text rather than as bytes.
#pragma once

#include "platform/db/Currency.h"

#include <QDate>
#include <ostream>

inline void PrintTo(const QDate& date, std::ostream* os)
{
    *os << (date.isValid() ? date.toString(Qt::ISODate).toStdString() : std::string("(null)"));
}

namespace Db {
inline void PrintTo(const Currency& amount, std::ostream* os)
{
    *os << amount.toString(4).toStdString();
}
} // namespace Db
