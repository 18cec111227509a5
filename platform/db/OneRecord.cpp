#include "platform/db/OneRecord.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

namespace Db {

QString recordGoneMessage(const QString& what)
{
    return QStringLiteral("This %1 was deleted or changed elsewhere since it was shown here, "
                          "so nothing was saved. Open it again to see what is stored now.")
        .arg(what.isEmpty() ? QStringLiteral("record") : what);
}

void updateRecord(Connection& conn, const QString& jetSql, const QVariantList& params,
                  const QString& what)
{
    Transaction transaction(conn);
    const qint64 rows = conn.execute(jetSql, params);
    if (rows == 0)
        throw RecordGoneError(recordGoneMessage(what), 0, jetSql);
    if (rows != 1)
        throw DbError(QStringLiteral("The statement would change %1 records where it names one "
                                     "%2, so nothing was saved.")
                          .arg(rows)
                          .arg(what.isEmpty() ? QStringLiteral("record") : what),
                      0, jetSql);
    transaction.commit();
}

} // namespace Db
