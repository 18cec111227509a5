#include "grading/GradingQueries.h"

#include "platform/db/NamedQueries.h"

namespace Grading {

void registerQueries()
{
    // The member's key comes twice: as the column of its own name, and under the name the
    // entrant grid reads it by, which a named query's columns cannot get from a qualifier.
    // The grade an entrant holds going into the event: the highest belt of the entry's art
    // among the entrant's other live gradings dated before the event's day, those recorded
    // without an event included.
    const QString details = QStringLiteral(
        "SELECT ifnull(m.[Given Names], '') || ' ' || ifnull(m.[Surname], '') AS [first], "
        "m.[k] AS [members.k], m.[k] AS [grading details.members.k], g.[k] AS [gradingk], "
        "m.[Membership Number] AS [Membership Number], "
        "(SELECT COUNT(*) FROM [datareq] d WHERE d.[student] = m.[k]) AS [req], "
        "m.[last photo] AS [last photo], held.[result] AS [Grade], hb.[k] AS [beltk], "
        "hb.[level] AS [Level], g.[dojang applied] AS [dojang], m.[Given Names] AS [Given Names], "
        "m.[Surname] AS [Surname], g.[result] AS [Result], rb.[level] AS [Resultsort], "
        "(SELECT COUNT(*) FROM [order items] oi WHERE oi.[suppliercode] = 'grading' "
        "AND oi.[locationk] = g.[k] AND oi.[cancelled] IS NULL) AS [countorders], "
        "s.[item] AS [item], s.[value] AS [value], g.[deleted] AS [Del], g.[artk] AS [artk] "
        "FROM [gradings] g "
        "INNER JOIN [Members] m ON m.[k] = g.[membership number] "
        "LEFT JOIN [gradings] held ON held.[id] = ("
        "SELECT p.[id] FROM [gradings] p INNER JOIN [belts] pb ON pb.[k] = p.[result] "
        "WHERE p.[membership number] = m.[k] AND p.[artk] = g.[artk] AND p.[deleted] IS NULL "
        "AND (p.[grading] IS NULL OR p.[grading] <> jetparam('thegrading')) "
        "AND p.[when] < CAST(jetparam('thedate') AS INTEGER) "
        "ORDER BY pb.[level] DESC, p.[when] DESC LIMIT 1) "
        "LEFT JOIN [belts] hb ON hb.[k] = held.[result] "
        "LEFT JOIN [belts] rb ON rb.[k] = g.[result] "
        "LEFT JOIN [grading submissions] s ON s.[grading] = jetparam('thegrading') "
        "AND s.[student] = m.[k] AND s.[deleted] IS NULL "
        "WHERE g.[grading] = jetparam('thegrading') "
        "ORDER BY m.[k], g.[id], s.[id]");
    Db::NamedQueries::add(detailsQuery, details,
                          {QStringLiteral("thedate"), QStringLiteral("thegrading")});

    const QString requirements = QStringLiteral(
        "SELECT r.[type] AS [type], r.[k] AS [k], r.[width] AS [width], r.[name] AS [name] "
        "FROM [grading requirements] r "
        "WHERE r.[grading] = jetparam('thegrading') AND r.[deleted] IS NULL "
        "ORDER BY r.[order], r.[id]");
    Db::NamedQueries::add(requirementsQuery, requirements, {QStringLiteral("thegrading")});
}

} // namespace Grading
