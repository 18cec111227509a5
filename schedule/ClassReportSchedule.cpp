#include "schedule/ClassReportSchedule.h"

#include "core/DBCalls.h"
#include "core/TypedNumbers.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Transaction.h"

namespace ClassReportSchedule {

void save(const QString& classTimeKey, const QList<Row>& rows)
{
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction transaction(conn);
    for (const Row& row : rows) {
        const double before = TypedNumbers::leadingNumber(row.minutesBefore);
        if (row.k.isEmpty()) {
            if (row.removed)
                continue;
            DBCalls::insertkeyed(
                QStringLiteral("insert into ClassReportSched (db, classtimek, reportk, "
                               "minutesbefore, active, printoptions) values(?,?,?,?,?,?)"),
                {DBCalls::gDB(), classTimeKey, row.reportKey, before, row.active, row.output},
                QStringLiteral("ClassReportSched"), false);
        } else if (row.removed) {
            Db::updateRecord(conn,
                             QStringLiteral("update ClassReportSched set updated=now(), "
                                            "deleted=now() where k=? and deleted is null"),
                             {row.k}, QStringLiteral("scheduled report of the class"));
        } else {
            Db::updateRecord(conn,
                             QStringLiteral("update ClassReportSched set updated=now(), "
                                            "reportk=?, minutesbefore=?, active=?, "
                                            "printoptions=? where k=? and deleted is null"),
                             {row.reportKey, before, row.active, row.output, row.k},
                             QStringLiteral("scheduled report of the class"));
        }
    }
    transaction.commit();
}

} // namespace ClassReportSchedule
