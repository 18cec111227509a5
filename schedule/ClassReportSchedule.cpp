/*
 * Stores the editor's list of scheduled reports for one class time. save walks the rows in a
 * single transaction and chooses an insert, a deletion stamp or an update for each, by whether it
 * has a key and is marked removed. For an update, updateReport compares the row with its loaded
 * copy and passes the loaded values on as conditions. An exception from any row skips the commit,
 * which covers the whole list.
 */
#include "schedule/ClassReportSchedule.h"

#include "core/DBCalls.h"
#include "core/TypedNumbers.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <algorithm>

namespace ClassReportSchedule {
namespace {

// The minutes of a cell as stored: Null for an empty one.
QVariant reportMinutes(const QString& cell)
{
    // Keeps a cell that was loaded empty as Null, so that the condition of the update is not a
    // number the row never held.
    return cell.isEmpty() ? QVariant() : QVariant(TypedNumbers::leadingNumber(cell));
}

// The scheduled report in the user's words: its report's name.
Db::EditedRecord scheduledReport(Db::Connection& conn, const Row& row)
{
    // updateReport passes the loaded row, so the name is that of the report the user started from,
    // even if another has since been chosen. A report that is not found gives an empty name.
    const auto report =
        conn.openRecordset(QStringLiteral("select name from reports where k=?"), {row.reportKey});
    return {QStringLiteral("ClassReportSched"), QStringLiteral("k"), row.k,
            QStringLiteral("scheduled report"),
            report->eof() ? QString() : report->textOr(QStringLiteral("name"), {})};
}

// The fields of a stored row the user changed, on condition they are as loaded.
void updateReport(Db::Connection& conn, const Row& row, const Row& was)
{
    // The minutes are compared as text first. An untouched cell yields the same value on both
    // sides and so counts as unchanged, even when empty; an edited cell is converted by
    // leadingNumber.
    const std::vector<Db::FieldEdit> fields{
        {QStringLiteral("reportk"), QStringLiteral("Report"), was.reportKey, row.reportKey},
        {QStringLiteral("minutesbefore"), QStringLiteral("Minutes Before"),
         reportMinutes(was.minutesBefore),
         row.minutesBefore == was.minutesBefore
             ? reportMinutes(was.minutesBefore)
             : QVariant(TypedNumbers::leadingNumber(row.minutesBefore))},
        {QStringLiteral("active"), QStringLiteral("Active"), was.active, row.active},
        {QStringLiteral("printoptions"), QStringLiteral("Output"), was.output, row.output}};
    // Leaving here also skips the stamp below, so an unchanged row keeps its updated time.
    if (Db::changedFields(fields).empty())
        return;
    // One entry per field, in the order of `fields`.
    QVariantList shown;
    for (const Db::FieldEdit& field : fields)
        shown << field.loaded;
    // The conditional write comes before the stamp, so a refused edit throws before updated is
    // touched.
    Db::updateEdited(conn, scheduledReport(conn, was), fields, shown);
    Db::updateRecord(conn, QStringLiteral("update ClassReportSched set updated=now() where k=?"),
                     {row.k}, QStringLiteral("scheduled report of the class"));
}

} // namespace

void save(const QString& classTimeKey, const QList<Row>& rows, const QList<Row>& loaded)
{
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction transaction(conn);
    for (const Row& row : rows) {
        if (row.k.isEmpty()) {
            // Added and removed again before saving: the table holds nothing to delete.
            if (row.removed)
                continue;
            DBCalls::insertkeyed(
                QStringLiteral("insert into ClassReportSched (db, classtimek, reportk, "
                               "minutesbefore, active, printoptions) values(?,?,?,?,?,?)"),
                {DBCalls::gDB(), classTimeKey, row.reportKey,
                 TypedNumbers::leadingNumber(row.minutesBefore), row.active, row.output},
                QStringLiteral("ClassReportSched"), false);
        } else if (row.removed) {
            Db::updateRecord(conn,
                             QStringLiteral("update ClassReportSched set updated=now(), "
                                            "deleted=now() where k=? and deleted is null"),
                             {row.k}, QStringLiteral("scheduled report of the class"));
        } else {
            // Matched by key rather than position, as the edited list can have gained rows that
            // `loaded` lacks.
            const auto was = std::find_if(loaded.begin(), loaded.end(),
                                          [&](const Row& r) { return r.k == row.k; });
            // Without the loaded copy there are no values to set as conditions, so the save stops
            // instead of overwriting blindly.
            if (was == loaded.end())
                throw Db::DbError(QStringLiteral("A scheduled report of the class was not "
                                                 "loaded, so nothing was saved."));
            updateReport(conn, row, *was);
        }
    }
    transaction.commit();
}

} // namespace ClassReportSchedule
