#include "platform/db/QuickCheck.h"

#include "platform/db/Connection.h"
#include "platform/db/SqliteError.h"
#include "platform/db/Statement.h"

namespace Db {

QStringList quickCheck(Connection& conn, const QString& table)
{
    // A pragma takes no bound value: the table's name goes in as a quoted text.
    QString name = table;
    name.replace(QLatin1Char('\''), QLatin1String("''"));
    Statement check =
        conn.prepare(table.isEmpty() ? QStringLiteral("PRAGMA quick_check")
                                     : QStringLiteral("PRAGMA quick_check('%1')").arg(name));
    QStringList problems;
    try {
        // A row may hold several lines, the first naming the database ("*** in database main
        // ***"); only the problems are kept.
        while (check.step()) {
            const QStringList lines =
                check.columnValue(0).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString& line : lines) {
                if (line != QLatin1String("ok") && !line.startsWith(QLatin1String("***")))
                    problems << line;
            }
        }
    } catch (const DbError& e) {
        // Having listed what it found, the check ends by reporting the damage as an error.
        if (!isDamaged(e) || problems.isEmpty())
            throw;
    }
    return problems;
}

} // namespace Db
