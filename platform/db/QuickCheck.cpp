#include "platform/db/QuickCheck.h"

#include "platform/db/Connection.h"
#include "platform/db/SqliteError.h"
#include "platform/db/Statement.h"

namespace Db {
namespace {

QStringList problemsOf(Connection& conn, const QString& pragma, const QString& table)
{
    // A pragma takes no bound value: the table's name goes in as a quoted text.
    QString name = table;
    name.replace(QLatin1Char('\''), QLatin1String("''"));
    Statement check =
        conn.prepare(table.isEmpty() ? QStringLiteral("PRAGMA %1").arg(pragma)
                                     : QStringLiteral("PRAGMA %1('%2')").arg(pragma, name));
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

} // namespace

QStringList quickCheck(Connection& conn, const QString& table)
{
    return problemsOf(conn, QStringLiteral("quick_check"), table);
}

QStringList integrityCheck(Connection& conn, const QString& table)
{
    return problemsOf(conn, QStringLiteral("integrity_check"), table);
}

} // namespace Db
