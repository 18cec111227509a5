#include "schedule/SavedViews.h"

#include "core/DBCalls.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Transaction.h"

namespace SavedViews {

QString add(const QString& user, const QString& name, const QString& displays)
{
    return DBCalls::insertkeyed(
        QStringLiteral("insert into views (db,type,memberk,name,spec) values (?,1,?,?,?)"),
        {DBCalls::gDB(), user, name, displays}, QStringLiteral("views"), true);
}

void replace(const QString& viewKey, const QString& displays)
{
    Db::updateRecord(DBCalls::gConn(),
                     QStringLiteral("update views set spec=?, updated=? where k=?"),
                     {displays, Clock::now(), viewKey}, QStringLiteral("view"));
}

void rename(const QList<Name>& views)
{
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction transaction(conn);
    for (const Name& view : views)
        Db::updateRecord(conn, QStringLiteral("update views set name=? where k=?"),
                         {view.name.trimmed(), view.key}, QStringLiteral("view"));
    transaction.commit();
}

} // namespace SavedViews
