/*
 * Builds a recursive SQLite query that steps through one column's distinct values.
 */
#include "core/ValuesInUse.h"

namespace DataLinks {

QString valuesInUseSql(const QString& column)
{
    // Past the last value the inner SELECT yields NULL, which ends the recursion: 2, 2, 5 gives 2,
    // 5, NULL.
    return QStringLiteral("WITH RECURSIVE used(v) AS ("
                          "SELECT (SELECT [%1] FROM members WHERE [%1] IS NOT NULL "
                          "ORDER BY [%1] LIMIT 1) "
                          "UNION ALL SELECT (SELECT [%1] FROM members WHERE [%1] > used.v "
                          "ORDER BY [%1] LIMIT 1) FROM used WHERE used.v IS NOT NULL) "
                          "SELECT v AS [%1], v AS [%1] FROM used WHERE v IS NOT NULL")
        .arg(column);
}

} // namespace DataLinks
