/*
 * Keeps a small table in the program's own database and runs a window's answer against it as a
 * where condition. create() comes first, then add() for each row, then selected().
 */
#include "tests/support/ParamAnswerRows.h"

#include "core/DBCalls.h"
#include "core/ui/ReportParameters.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"

namespace ParamAnswerRows {

void create()
{
    Db::Connection& db = DBCalls::gConn();
    db.execNative(QStringLiteral("CREATE TABLE IF NOT EXISTS paramrows (k TEXT, [When] REAL)"));
    // The table may be left from an earlier call, and IF NOT EXISTS would keep its rows.
    db.execNative(QStringLiteral("DELETE FROM paramrows"));
}

void add(const QString& key, const QDate& when)
{
    // The column is REAL, so the date is stored as a serial number.
    DBCalls::gConn().execNative(QStringLiteral("INSERT INTO paramrows (k, [When]) VALUES (?, ?)"),
                                {key, Db::toSerial(when)});
}

QStringList selected(const ReportParameterSource& window, const QString& kind, const QString& field)
{
    const QString sql = QStringLiteral("select k from paramrows where (") +
                        window.makesqlparam(kind, field) + QLatin1Char(')');
    QStringList keys;
    auto rows = DBCalls::gConn().openRecordset(sql);
    for (; !rows->eof(); rows->moveNext())
        keys << rows->value(0).toString();
    // The query sets no order, so sorting gives tests a fixed list to compare.
    keys.sort();
    return keys;
}

} // namespace ParamAnswerRows
