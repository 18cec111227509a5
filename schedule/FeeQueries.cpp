// The fee queries of an attendance.
#include "platform/db/NamedQueries.h"
#include "schedule/ClassFees.h"

namespace Attendance {

void registerFeeQueries()
{
    const QStringList parameters{QStringLiteral("memberk"), QStringLiteral("classk"),
                                 QStringLiteral("thedate")};
    // The fees of the member's package: lesson fees at every attendance, period fees only when
    // no live item of the fee already pays for the period that holds the day. One-off fees are
    // charged when the package is given, never here. The items are looked for among the
    // member's own orders (the join's order is fixed, and the dates, with their "+", are kept
    // out of every index): through the fee's period index they would be every item of the fee
    // the school ever billed before the day.
    const QString package = QStringLiteral(
        "SELECT l.[price] AS [price], i.[frequency] AS [frequency], i.[k] AS [itemk], "
        "l.[linkk] AS [linkk], i.[name] AS [name], "
        "(SELECT ct.[duration] FROM [ClassTimes] ct WHERE ct.[k] = jetparam('classk')) "
        "AS [duration] "
        "FROM [Members] m "
        "INNER JOIN [Fee Group Link] l ON l.[groupk] = m.[fees] "
        "INNER JOIN [item types] i ON i.[k] = l.[itemk] "
        "WHERE m.[k] = jetparam('memberk') AND l.[deleted] IS NULL AND i.[deleted] IS NULL "
        "AND (i.[frequency] IN (3, 4, 5) OR (i.[frequency] IN (1, 6, 7, 9, 10, 11) "
        "AND NOT EXISTS (SELECT 1 FROM [order] o "
        "CROSS JOIN [order items] oi ON oi.[order] = o.[k] "
        "WHERE o.[membership number] = m.[k] AND oi.[item type] = i.[k] "
        "AND oi.[cancelled] IS NULL "
        "AND +oi.[startdate] <= CAST(jetparam('thedate') AS INTEGER) "
        "AND CAST(jetparam('thedate') AS INTEGER) < +oi.[enddate])))");
    // The extra fee of the class time, charged per lesson at the fee's selling price.
    const QString lesson =
        QStringLiteral("SELECT i.[default sell] AS [price], NULL AS [frequency], NULL AS [itemk], "
                       "ct.[extrafee] AS [linkk], i.[name] AS [name], ct.[duration] AS [duration] "
                       "FROM [ClassTimes] ct INNER JOIN [item types] i ON i.[k] = ct.[extrafee] "
                       "WHERE ct.[k] = jetparam('classk') AND i.[deleted] IS NULL");
    Db::NamedQueries::add(packageFeesQuery, package, parameters);
    Db::NamedQueries::add(classFeesQuery, lesson, parameters);
    Db::NamedQueries::add(feesDueQuery, package + QStringLiteral(" UNION ") + lesson, parameters);
}

} // namespace Attendance
