#include "recurrence/DaysOutOfContract.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/NamedQueries.h"
#include "platform/db/Transaction.h"

#include <optional>

namespace Attendance {
namespace {

// The same tuple (requirement, member, day, class time) in a view row `v` and a table row.
const QString sameDay =
    QStringLiteral("v.[contractconfigk] = [days out of contract].[contractconfigk] "
                   "AND v.[Member] = [days out of contract].[memberk] "
                   "AND v.[When] = [days out of contract].[training date] "
                   "AND v.[Class] = [days out of contract].[classtimek]");

// The rows of one requirement only, when a key is given.
QString ofRequirement(const QString& alias, const QString& requirement)
{
    return requirement.isEmpty() ? QString()
                                 : QStringLiteral(" AND %1.[contractconfigk] = ?").arg(alias);
}

QVariantList keyOf(const QString& requirement)
{
    return requirement.isEmpty() ? QVariantList() : QVariantList{requirement};
}

// Runs the statements inside a transaction of its own when asked; a failure rolls back only
// what this call wrote and reaches the caller.
template <typename Work> void within(bool useTransaction, Work work)
{
    Db::Connection& conn = DBCalls::gConn();
    std::optional<Db::Transaction> tx;
    if (useTransaction)
        tx.emplace(conn);
    work(conn);
    if (tx)
        tx->commit();
}

} // namespace

void registerContractQueries()
{
    // The training day is taken as a whole day, whatever time of it comes with the value.
    Db::NamedQueries::add(
        requiredButUnsignedQuery,
        QStringLiteral(
            "SELECT d.[contractconfigk] AS [contractconfigk] "
            "FROM [zz_contract_demand] d, (SELECT CAST(jetparam('thedate') AS INTEGER) AS day) p "
            "WHERE d.[memberk] = jetparam('themember') "
            "AND p.day BETWEEN d.[firstday] AND d.[lastday] "
            "AND NOT EXISTS (SELECT 1 FROM [zz_contract_cover] v "
            "WHERE v.[contractconfigk] = d.[contractconfigk] AND v.[memberk] = d.[memberk] "
            "AND p.day BETWEEN v.[firstday] AND v.[lastday])"),
        {QStringLiteral("themember"), QStringLiteral("thedate")});
}

void addDaysOutOfContract(bool useTransaction, const QString& requirement)
{
    within(useTransaction, [&](Db::Connection& conn) {
        conn.execNative(
            QStringLiteral("INSERT INTO [days out of contract] "
                           "([contractconfigk], [classtimek], [training date], [memberk]) "
                           "SELECT v.[contractconfigk], v.[Class], v.[When], v.[Member] "
                           "FROM [Contract Update - all uncovered days] v "
                           "WHERE NOT EXISTS (SELECT 1 FROM [days out of contract] WHERE ") +
                sameDay + QStringLiteral(")") + ofRequirement(QStringLiteral("v"), requirement),
            keyOf(requirement));
    });
}

void purgeDaysOutOfContract(bool useTransaction, const QString& requirement)
{
    const QString rows = ofRequirement(QStringLiteral("[days out of contract]"), requirement);
    within(useTransaction, [&](Db::Connection& conn) {
        conn.execNative(QStringLiteral("DELETE FROM [days out of contract] WHERE EXISTS "
                                       "(SELECT 1 FROM [Contract Update - all covered days] v "
                                       "WHERE ") +
                            sameDay + QStringLiteral(")") + rows,
                        keyOf(requirement));
        conn.execNative(QStringLiteral("DELETE FROM [days out of contract] WHERE NOT EXISTS "
                                       "(SELECT 1 FROM [Contract Update - All Days in Requirement] "
                                       "v WHERE ") +
                            sameDay + QStringLiteral(")") + rows,
                        keyOf(requirement));
    });
}

} // namespace Attendance
