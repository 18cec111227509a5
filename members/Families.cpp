/*
 * Creates, renames and reads families by key. create and rename store the name as given; only
 * storedName trims it, so its answer can differ from the stored text by outer blanks.
 */
#include "members/Families.h"

#include "core/DBCalls.h"
#include "core/RoutinesUtil.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"

namespace Families {

QString create(const QString& name, bool ownTransaction)
{
    return DBCalls::insertkeyed(QStringLiteral("insert into family (db, fname) values (?, ?)"),
                                {DBCalls::gDB(), name}, QStringLiteral("family"), ownTransaction);
}

void rename(const QString& familyKey, const QString& shownName, const QString& name)
{
    const Db::EditedRecord record{QStringLiteral("family"), QStringLiteral("k"), familyKey,
                                  QStringLiteral("family"), shownName};
    // The update names its record only by kind, so goneByName wraps it to have a missing family
    // reported under the name the user saw.
    Db::goneByName(record, [&] {
        Db::updateRecord(DBCalls::gConn(), QStringLiteral("update family set fname=? where k=?"),
                         {name, familyKey}, record.what);
    });
}

QString storedName(const QString& familyKey)
{
    const auto rs = DBCalls::gConn().openRecordset(QStringLiteral("select * from family where k=?"),
                                                   {familyKey});
    // A family whose name is all blanks gives the same empty answer as a missing one.
    if (rs->eof())
        return QString();
    return Routines::trimBlanks(rs->text(QStringLiteral("fname")));
}

} // namespace Families
