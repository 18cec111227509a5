// Rows of a query as text, for comparing what a save stored.
#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QStringList>

namespace TableRows {

// Each row as its values joined by "|", Null shown as "-".
inline QStringList read(Db::Connection& conn, const QString& nativeSql,
                        const QVariantList& params = {})
{
    QStringList rows;
    const auto rs = conn.openNative(nativeSql, params);
    for (; !rs->eof(); rs->moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs->fieldCount(); ++i)
            cells << (rs->value(i).isNull() ? QStringLiteral("-") : rs->value(i).toString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace TableRows
