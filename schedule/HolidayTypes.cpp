/*
 * Stores a holiday type's colour, inserting the type first when no key is given. Both steps share
 * one transaction, so a new type is not kept when writing its colour fails.
 */
#include "schedule/HolidayTypes.h"

#include "core/DBCalls.h"
#include "platform/base/Error.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Transaction.h"

namespace HolidayTypes {

QString store(const QString& typeKey, const QString& newName, qint32 colour)
{
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction transaction(conn);
    QString key = typeKey;
    if (key.isEmpty()) {
        // The trimmed name serves only this test: a name of blanks is refused, but " Camp" is
        // stored with its blank.
        if (newName.trimmed().isEmpty())
            throw talvora::Error(QStringLiteral("The holiday type was not saved: type its name or "
                                                "choose one from the list."));
        key = DBCalls::insertkeyed(QStringLiteral("insert into tagtypes (db, name) values (?, ?)"),
                                   {DBCalls::gDB(), newName}, QStringLiteral("tagtypes"), false);
    }
    // For a listed type the typed name only words the error; the update below writes the colour
    // alone, so nothing is renamed here.
    const Db::EditedRecord record{QStringLiteral("tagtypes"), QStringLiteral("k"), key,
                                  QStringLiteral("holiday type"), newName};
    Db::goneByName(record, [&] {
        Db::updateRecord(conn, QStringLiteral("update tagtypes set color=? where k=?"),
                         {colour, key}, record.what);
    });
    transaction.commit();
    return key;
}

} // namespace HolidayTypes
