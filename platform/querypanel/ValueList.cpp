/*
 * Supplies the choices for a field's value, from the model's fixed list or from the field's own
 * SQL. The SQL has to pass requireReadOnly before openRecordset, because opening it runs it.
 */
#include "platform/querypanel/ValueList.h"

#include "platform/db/Connection.h"
#include "platform/db/ReadOnlyQuery.h"
#include "platform/db/Recordset.h"
#include "platform/querypanel/Query.h"

namespace QueryPanel {

void requireReadOnly(Db::Connection& connection, const QString& jetSql)
{
    if (!Db::isReadOnlyQuery(connection, jetSql))
        throw QueryError(QStringLiteral("Only a SELECT statement can fill a list or a preview; "
                                        "this SQL would change the database:\n%1")
                             .arg(jetSql));
}

QList<ValueChoice> valueListOf(Db::Connection* connection, const QueryField& field)
{
    QList<ValueChoice> choices;
    if (field.editType == EditFixedList) {
        // Stops at the shorter of the two lists, so an item without a value, or a value without an
        // item, is not offered.
        for (qsizetype i = 0; i < field.items.size() && i < field.values.size(); ++i)
            choices << ValueChoice{field.values[i], field.items[i]};
        return choices;
    }
    if (field.sql.isEmpty())
        return choices;
    if (!connection)
        throw QueryError(
            QStringLiteral("The list of %1 needs the school's database.").arg(field.displayName));
    const QString sql = field.sql.join(QLatin1Char('\n'));
    requireReadOnly(*connection, sql);
    auto rows = connection->openRecordset(sql);
    // With a single column the value serves as its own caption.
    const int captionColumn = rows->fieldCount() > 1 ? 1 : 0;
    for (; !rows->eof(); rows->moveNext()) {
        choices << ValueChoice{rows->value(0).toString(), rows->value(captionColumn).toString()};
    }
    return choices;
}

} // namespace QueryPanel
