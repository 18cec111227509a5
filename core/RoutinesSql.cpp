#include "core/RoutinesSql.h"

namespace Routines {

QString sqldateserial(const QDate& date)
{
    // QString::number never uses the locale, so no digit grouping or local digits creep in.
    return QStringLiteral("dateserial(%1,%2,%3)")
        .arg(QString::number(date.year()), QString::number(date.month()),
             QString::number(date.day()));
}

QString sqldateserial(const QDateTime& moment)
{
    return sqldateserial(moment.date());
}

} // namespace Routines
