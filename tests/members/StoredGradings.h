// The gradings table as tests compare it: one line per row in id order, "-" for Null.
#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QStringList>

// key|member|art|event|when|level|venue|live or stamped, of the rows that pass `where`.
inline QStringList storedGradings(Db::Connection& conn,
                                  const QString& where = QStringLiteral("1=1"))
{
    // The condition is put into the statement as text, so the caller writes it as SQL, with its
    // own quotes. Stamped rows are included unless the condition leaves them out, and ordering by
    // id keeps the lines in a fixed order for comparison.
    const auto rs =
        conn.openNative(QStringLiteral("SELECT * FROM gradings WHERE %1 ORDER BY id").arg(where));
    QStringList rows;
    for (; !rs->eof(); rs->moveNext()) {
        // A value that gives no valid date shows as "-". Seconds are dropped, so two times within
        // the same minute compare as equal.
        const QDateTime when = rs->dateValue(QStringLiteral("when"));
        rows << QStringList{rs->textOr(QStringLiteral("k"), QStringLiteral("-")),
                            rs->textOr(QStringLiteral("membership number"), QStringLiteral("-")),
                            rs->textOr(QStringLiteral("artk"), QStringLiteral("-")),
                            rs->textOr(QStringLiteral("grading"), QStringLiteral("-")),
                            when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd hh:mm"))
                                           : QStringLiteral("-"),
                            rs->textOr(QStringLiteral("result"), QStringLiteral("-")),
                            rs->textOr(QStringLiteral("dojang applied"), QStringLiteral("-")),
                            rs->isNull(QStringLiteral("deleted")) ? QStringLiteral("live")
                                                                  : QStringLiteral("stamped")}
                    .join(u'|');
    }
    // With no matching rows the list is empty.
    return rows;
}
