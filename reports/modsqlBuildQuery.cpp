/*
 * Previews the query designed in the host's query panel. The panel's SQL, or the text passed in
 * when the panel fails to give any, goes through a text test, parameter substitution and a
 * read-only test before a limited number of its rows is shown. Each refusal or database error is
 * shown as a label on the host and returns false. The host also remembers the last statement, so
 * an unchanged one is not run again.
 */
#include "reports/modsqlBuildQuery.h"

#include "core/DBCalls.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/querypanel/Query.h"
#include "platform/querypanel/ValueList.h"
#include "reports/modsql.h"

namespace modsql {
namespace {

// The text test: none of the words that change data, and a SELECT somewhere.
bool readsAsSelect(const QString& sql)
{
    // The blank after each word lets a column such as "deleted" pass. Words inside quoted text
    // count too, so a harmless literal can be refused.
    const QString lower = sql.toLower();
    return !lower.contains(QLatin1String("delete ")) && !lower.contains(QLatin1String("update ")) &&
           !lower.contains(QLatin1String(" table ")) && lower.contains(QLatin1String("select "));
}

} // namespace

bool buildquery(const QString& oldsql, QueryHost& host, int rows)
{
    QString sql = oldsql;
    host.qp().BuildQuery();
    try {
        sql = host.qp().SQL();
    } catch (const std::exception& e) {
        // the text passed in stands
        qCInfo(lcReports) << "the query panel wrote no SQL; the text as it was is run:" << e.what();
    }
    if (sql.isEmpty()) {
        host.showResultsLabel(NoCriteriaText);
        return false;
    }
    try {
        const QueryPanel::ResultFieldList fields = host.qp().ResultFields();
        if (fields.Count() == 0 || fields.Caption() == QLatin1String("*")) {
            host.showResultsLabel(NoOutputText);
            return false;
        }
    } catch (const std::exception& e) {
        // The SQL itself is tried: the preview says what is wrong with it.
        qCInfo(lcReports) << "the query panel's result fields were not read:" << e.what();
    }
    // The host receives the text before substitution, with its placeholders, and even when the
    // test below refuses it.
    host.setSqlText(sql);
    if (!readsAsSelect(sql)) {
        host.showResultsLabel(SelectOnlyText);
        return false;
    }
    // Row count and text together: a change of either runs the preview again. The key is stored
    // before the run, so a statement that failed is not repeated while both stay the same.
    const QString key = QString::number(rows) + sql;
    if (host.lastSQL() == key)
        return host.designDatabaseEnabled();
    host.setLastSQL(key);
    try {
        // The answers last for this preview only. If substitution raises, `sql` keeps its
        // placeholders and goes on to the tests below, whose error is then shown.
        std::unique_ptr<cParamList> params;
        sqlsubst(sql, host.parameterSource(), params);
    } catch (const std::exception& e) {
        qCWarning(lcReports) << "preview parameters not filled in:" << e.what();
    }
    Db::Connection& connection = DBCalls::gConn();
    try {
        // The words above can be passed by a statement that still writes: SQLite decides.
        QueryPanel::requireReadOnly(connection, sql);
        auto preview = connection.openRecordset(
            QStringLiteral("select top %1 * from (%2)").arg(rows).arg(sql));
        host.displayResultsHead(*preview);
        // The recordset is released before the grid is shown.
        preview.reset();
        host.showResultsGrid();
        // Receives the whole statement, without the row limit of the preview.
        host.extractEmails(sql);
        return true;
    } catch (const QueryPanel::QueryError&) {
        // Shown in the same words as a failed text test.
        host.showResultsLabel(SelectOnlyText);
        return false;
    } catch (const talvora::Error& e) {
        host.showResultsLabel(
            QStringLiteral("SQL Error (%1)\r\n\r\n%2").arg(e.code()).arg(e.message()));
        return false;
    }
}

} // namespace modsql
