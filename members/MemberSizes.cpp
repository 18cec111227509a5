/*
 * Compares the chosen size of each group with the stored one and writes only the differences, as a
 * stamp on the live row and a new row.
 */
#include "members/MemberSizes.h"

#include "core/DBCalls.h"
#include "members/SaveStep.h"
#include "platform/db/Connection.h"

namespace MemberSizes {

void save(const QString& memberKey, const QList<Row>& rows)
{
    Db::Connection& conn = DBCalls::gConn();
    SaveStep::run(QStringLiteral("the member's sizes"), [&] {
        for (const Row& row : rows) {
            if (row.size == row.oldsize)
                continue;
            // Rows stamped before keep the time they were replaced or cleared.
            conn.execute(QStringLiteral("update [member sizes] set deleted=now() where "
                                        "memberk=? and sizegroup=? and deleted is null"),
                         {memberKey, row.group});
            // Going from M to L stamps M and inserts L; going from M to none only stamps.
            if (!row.size.isEmpty())
                conn.execute(QStringLiteral("insert into [member sizes] (db, memberk, sizegroup, "
                                            "sizek) values (?, ?, ?, ?)"),
                             {DBCalls::gDB(), memberKey, row.group, row.size});
        }
        // The id exists only after the insert: db 3 and id 41 give "3.41".
        conn.execute(QStringLiteral("update [member sizes] set k=db & '.' & id where k is null"));
    });
}

} // namespace MemberSizes
