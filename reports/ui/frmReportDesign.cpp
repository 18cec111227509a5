// What the window answers while a report is designed, when no window the report will run from
// is there: every parameter holds, and attendance extracts read sample rows.
#include "core/DBCalls.h"
#include "core/ui/BusyPointer.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "reports/ui/frmReport.h"

#include <QDate>
#include <QSet>

QString frmReport::makesqlparam(const QString&, const QString&) const
{
    return QStringLiteral("(True)");
}

void frmReport::rebuildAttendMatrix()
{
    BusyPointer busy;
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction transaction(conn);
    conn.execute(QStringLiteral("delete from attendprint"));
    // A member graded in several arts has a grade row for each; one set of rows is made, with
    // the grade of the first.
    auto graded = conn.openRecordset(
        QStringLiteral(" SELECT Members.k as k, [Member - Current Grade].MaxOfResult as l "
                       " FROM [Member - Current Grade] INNER JOIN Members ON "
                       "[Member - Current Grade].k = Members.k "
                       "ORDER BY Members.k, [Member - Current Grade].artk"));
    const QDate today = Clock::today();
    QSet<QString> done;
    for (; !graded->eof(); graded->moveNext()) {
        const QString member = graded->text(QStringLiteral("k"));
        if (done.contains(member))
            continue;
        done.insert(member);
        const QString level = graded->textOr(QStringLiteral("l"), QString());
        for (int n = 0; n < 10; ++n)
            insertAttendRow(member, level, QStringLiteral("x"), today, today.day(), true);
    }
    transaction.commit();
}

void frmReport::insertAttendRow(const QString& member, const QString& level,
                                const QString& classText, const QDate& date, int day, bool attended)
{
    DBCalls::gConn().execute(
        QStringLiteral("insert into attendprint (k,[level],class,[date],attend) "
                       "values(?, ?, ?, dateserial(?,?,?), ?)"),
        {member, level.isEmpty() ? QStringLiteral("-") : level, classText, date.year(),
         date.month(), day, attended ? QVariant(QStringLiteral("X")) : QVariant()});
}
