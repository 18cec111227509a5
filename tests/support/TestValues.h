// Values the money tests write often, kept short so that a case reads like the figures it checks.
#pragma once

#include "platform/db/Currency.h"

#include <QDate>
#include <QString>

// An amount written as the user types it; the tests only pass amounts that parse.
inline Db::Currency money(const char* text)
{
    return *Db::Currency::fromString(QString::fromLatin1(text));
}

// A day of the month the coverage cases are set in.
inline QDate may(int day)
{
    return QDate(2005, 5, day);
}
