/*
 * Points the shared class list at a query for the location, art and month, runs it, and copies the
 * described classes out. Grouping gives one row per class, however many class times it has.
 */
#include "schedule/MonthClasses.h"

#include "core/cComboData.h"
#include "platform/db/Recordset.h"

namespace Attendance {

std::vector<MonthClass> monthClasses(cComboData& classes, const QDate& month,
                                     const QString& location, const QString& art)
{
    const QDate next = QDate(month.year(), month.month(), 1).addMonths(1);
    // For March 2024 the bounds are a start before 1 April and no end, or an end on 1 March or
    // later.
    classes.setRecordsource(
        QStringLiteral("SELECT Classes.k, Classes.Description "
                       "FROM ClassTimes INNER JOIN Classes ON ClassTimes.class = Classes.k "
                       "Where classes.deleted Is Null And ClassTimes.deleted Is Null And "
                       "ClassTimes.started < DateSerial(?,?,1) And "
                       "((ClassTimes.cancelled Is Null) Or "
                       "(ClassTimes.cancelled) >= DateSerial(?,?,1)) and "
                       "dojang=? and art=? "
                       "group by Classes.Description,Classes.k "
                       "order by Classes.Description,Classes.k"),
        {next.year(), next.month(), month.year(), month.month(), location, art});
    // The query set above must be run before the recordset is read, or the rows would not belong
    // to this month.
    classes.Requery();
    std::vector<MonthClass> found;
    Db::Recordset& rs = classes.Recordset();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (!rs.isNull(QStringLiteral("Description")))
            found.push_back({rs.text(QStringLiteral("k")), rs.text(QStringLiteral("Description"))});
    }
    return found;
}

} // namespace Attendance
