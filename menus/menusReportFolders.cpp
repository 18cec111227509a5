/*
 * Writes new folders and deletion marks to the report library tables. Deleting stamps the row and
 * leaves it in the table.
 */
#include "menus/menusReportFolders.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

namespace menus {

QString insertReportFolder(const QString& parentFolderKey)
{
    Db::Connection& conn = DBCalls::gConn();
    const QVariant parent = parentFolderKey.isEmpty() ? QVariant() : QVariant(parentFolderKey);
    Db::Transaction transaction(conn);
    conn.execute(QStringLiteral("insert into reportfolders(db, name, parent) values "
                                "(?,'New Folder',?)"),
                 {DBCalls::gDB(), parent});
    // The key repeats what the update below builds: db X and id 12 give X.12. The identity is read
    // straight after the insert, before another statement runs.
    const QString key = DBCalls::gDB() + QLatin1Char('.') + DBCalls::lastidentity();
    conn.execute(QStringLiteral("update reportfolders set k=[db] & '.' & [id] where k is null"));
    transaction.commit();
    return key;
}

void softDeleteReport(const QString& reportKey)
{
    // The "deleted is null" test keeps the first deletion time when a report is deleted twice.
    DBCalls::gConn().execute(QStringLiteral("update reports set deleted=now(), updated=now() "
                                            "where k=? and deleted is null"),
                             {reportKey});
}

void softDeleteFolder(const QString& folderKey)
{
    DBCalls::gConn().execute(QStringLiteral("update reportfolders set deleted=now(), "
                                            "updated=now() where k=? and deleted is null"),
                             {folderKey});
}

} // namespace menus
