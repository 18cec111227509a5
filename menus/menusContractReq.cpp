/*
 * Finds the contract requirements for a set of members with one grouped query, then folds its rows
 * into a list. The member keys travel as bound parameters and the statement names them in two
 * places, so the placeholders and the parameter list have to be built to the same pattern. The row
 * loop then drops repeats and reduces days out and signing to one flag.
 */
#include "menus/menusContractReq.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace menus {

QList<ContractRequirement> contractRequirementsFor(const QStringList& memberKeys)
{
    QList<ContractRequirement> items;
    // With no keys both In lists would be empty brackets, which is not valid SQL, so the query is
    // not built at all.
    if (memberKeys.isEmpty())
        return items;
    QStringList marks;
    for (qsizetype i = 0; i < memberKeys.size(); ++i)
        marks << QStringLiteral("?");
    const QString list = marks.join(QLatin1Char(','));
    // The outer joins keep a requirement that has no days-out or signing row; its missing days
    // count as 0. Grouping on whether a signing row was found is what can split one requirement
    // into two rows.
    const QString sql =
        QStringLiteral("SELECT [Contract Config].contractconfigk, [Contract Config].Description, "
                       "Sum(IIf(IsNull([daysout]),0,[daysout])) AS sumofdaysout, "
                       "not IsNull([contract - needs signing].[contracttypek]) AS needssigning ") +
        QStringLiteral(
            "FROM [Contract - needs signing] RIGHT JOIN (([Contract Config] INNER JOIN "
            "[Contract Config Members] ON [Contract Config].contractconfigk = [Contract Config "
            "Members].contractconfigk) LEFT JOIN [Contract - Days Out] ON ([Contract Config "
            "Members].contractconfigk = [Contract - Days Out].contractconfigk) AND ([Contract "
            "Config Members].memberk = [Contract - Days Out].memberk)) ON [Contract - needs "
            "signing].contractconfigk = [Contract Config Members].contractconfigk ") +
        QStringLiteral("WHERE ((([Contract Config Members].memberk) In (") + list +
        QStringLiteral(
            ")) AND (([Contract Config].effectivefrom)<=Now()) AND (([Contract "
            "Config].effectiveto) Is Null) AND (([Contract Config].deleted) Is Null) AND "
            "(([Contract Config Members].deleted) Is Null)) OR ((([Contract "
            "Config].effectivefrom)<=Now()) AND (([Contract Config].effectiveto) Is Null) AND "
            "(([Contract Config].deleted) Is Null) AND (([Contract Config Members].deleted) Is "
            "Null) AND (([Contract Config].billtok) In (") +
        list +
        QStringLiteral(
            "))) GROUP BY [Contract Config].contractconfigk, [Contract Config].Description, "
            "IsNull([contract - needs signing].[contracttypek]) ORDER BY [Contract "
            "Config].Description");
    QVariantList params;
    // Parameters bind by position: keys A and B go in as A, B, A, B, the first pair for the
    // memberk test and the second for billtok.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& key : memberKeys)
            params << key;
    }
    auto rs = DBCalls::gConn().openRecordset(sql, params);
    QString previous;
    bool first = true;
    for (; !rs->eof(); rs->moveNext()) {
        const QString key = rs->value(QStringLiteral("contractconfigk")).toString();
        // A requirement can come twice (signed and unsigned rows); its first row counts.
        if (!first && key == previous)
            continue;
        first = false;
        previous = key;
        items << ContractRequirement{key, rs->value(QStringLiteral("Description")).toString(),
                                     rs->value(QStringLiteral("sumofdaysout")).toDouble() > 0 ||
                                         rs->boolValue(QStringLiteral("needssigning"))};
    }
    return items;
}

} // namespace menus
