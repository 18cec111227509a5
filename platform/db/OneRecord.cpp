#include "platform/db/OneRecord.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"

namespace Db {

QString recordGoneMessage()
{
    return QStringLiteral("This record was deleted or changed elsewhere since it was shown here, "
                          "so nothing was saved. Open it again to see what is stored now.");
}

void updateRecord(Connection& conn, const QString& jetSql, const QVariantList& params)
{
    Transaction transaction(conn);
    const qint64 rows = conn.execute(jetSql, params);
    if (rows == 0)
        throw DbError(recordGoneMessage(), 0, jetSql);
    if (rows != 1)
        throw DbError(QStringLiteral("The statement would change %1 records where it names one, "
                                     "so nothing was saved.")
                          .arg(rows),
                      0, jetSql);
    transaction.commit();
}

} // namespace Db
