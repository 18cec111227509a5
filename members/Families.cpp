#include "members/Families.h"

#include "core/DBCalls.h"
#include "core/RoutinesUtil.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"

namespace Families {

QString create(const QString& name, bool ownTransaction)
{
    return DBCalls::insertkeyed(QStringLiteral("insert into family (db, fname) values (?, ?)"),
                                {DBCalls::gDB(), name}, QStringLiteral("family"), ownTransaction);
}

void rename(const QString& familyKey, const QString& name)
{
    Db::updateRecord(DBCalls::gConn(), QStringLiteral("update family set fname=? where k=?"),
                     {name, familyKey}, QStringLiteral("family"));
}

QString storedName(const QString& familyKey)
{
    const auto rs = DBCalls::gConn().openRecordset(QStringLiteral("select * from family where k=?"),
                                                   {familyKey});
    if (rs->eof())
        return QString();
    return Routines::trimBlanks(rs->text(QStringLiteral("fname")));
}

} // namespace Families
