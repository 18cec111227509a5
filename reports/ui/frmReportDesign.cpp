// What the window answers while a report is designed, when no window the report will run from
// is there: every parameter holds, and attendance extracts read sample rows. Beside it the
// design database, which a template designer lays out a report against.
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/BusyPointer.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlNames.h"
#include "platform/db/Transaction.h"
#include "reports/DataExchange.h"
#include "reports/cParamList.h"
#include "reports/modsql.h"
#include "reports/ui/frmReport.h"

#include <QDate>
#include <QLineEdit>
#include <QSet>
#include <functional>

namespace {

// Runs one copy into the design database, asking whether to try it again when it fails; false
// when the user gives up, which keeps what was copied before.
bool designCopy(const std::function<void()>& copy)
{
    for (;;) {
        try {
            BusyPointer busy;
            copy();
            return true;
        } catch (const talvora::Error& e) {
            qCWarning(lcReportWindow).noquote()
                << "design database: a copy failed: error" << e.code() << e.message();
            const Dialogs::Button answer =
                Dialogs::ask({QStringLiteral("Data export failure"),
                              QStringLiteral("Error %1 : %2").arg(e.code()).arg(e.message()),
                              Dialogs::Icon::Critical, Dialogs::Retry | Dialogs::Cancel});
            if (answer != Dialogs::Retry)
                return false;
        }
    }
}

} // namespace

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

void frmReport::exportDesignDatabase()
{
    QString path;
    const QString moment = DataExchange::exportmoment();
    // Made from the template and closed again: the rows are copied by the school's connection.
    if (!DataExchange::newexportdb(true, path, QStringLiteral("DESIGN_DB"), moment, moment,
                                   txtname->text()))
        return;
    const QString into = QStringLiteral("IN ") + Db::textLiteral(path);
    Db::Connection& conn = DBCalls::gConn();
    for (int i = 1; i <= m_tables->numtables(); ++i) {
        // A removed extract or one never built has no table in the report.
        const cReportTableType& extract = *m_tables->table(i);
        if (extract.deleted || unbuilt(extract))
            continue;
        const bool copied = designCopy([&] {
            // Substituted afresh each time: an attendance extract refills its sample rows.
            QString sql = extract.sql;
            std::unique_ptr<cParamList> params;
            modsql::sqlsubst(sql, *this, params);
            conn.execute(QStringLiteral("SELECT TOP %1 * INTO %2 %3 from (%4)")
                             .arg(QString::number(previewRows()),
                                  Db::bracketName(extract.tablename), into, sql));
        });
        if (!copied)
            return;
    }
    if (!designCopy([&] {
            conn.execute(
                QStringLiteral("SELECT * INTO [art] %1 from (select * from art)").arg(into));
        }))
        return;
    designCopy([&] {
        conn.execute(QStringLiteral("SELECT * INTO [pictures] %1 from (select * from pictures "
                                    "where deleted is null)")
                         .arg(into));
    });
}
