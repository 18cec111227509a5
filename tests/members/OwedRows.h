// The rows of fields members owe, as "student field src", sorted; the seeded installation's
// own member left out.
#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QStringList>

inline QStringList owedRows(Db::Connection& conn)
{
    QStringList rows;
    const auto rs = conn.openNative(
        QStringLiteral("SELECT student, field, src FROM datareq WHERE student <> 'NEWINSTALL'"));
    for (; !rs->eof(); rs->moveNext())
        rows << QStringLiteral("%1 %2 %3")
                    .arg(rs->value(0).toString(), rs->value(1).toString(), rs->value(2).toString());
    rows.sort();
    return rows;
}
