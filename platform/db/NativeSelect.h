// Reads the shape of a native SQLite SELECT (its select items and FROM sources) without changing
// it, so that a native recordset's fields get qualifiers and an updatable one can carry the rowid
// of each base table.
#pragma once

#include "platform/db/JetRewriter.h"

#include <QString>
#include <QStringList>

namespace Db {

// The name of the hidden column that carries the rowid of the source with qualifier q.
QString hiddenRowidName(const QString& qualifier);
bool isHiddenRowidName(const QString& columnName);

struct NativeSelect
{
    bool ok = false;   // a SELECT whose top level the reader understood
    SelectShape shape; // items and sources of the first (or only) SELECT
    // Per source: the database named before the table ("main", an attached name), else "".
    QStringList schemas;
    qsizetype fromPos = -1; // offset of the top-level FROM keyword
    bool distinct = false;
    bool grouped = false;  // GROUP BY at the top level
    bool compound = false; // UNION / EXCEPT / INTERSECT at the top level

    static NativeSelect parse(const QString& sql);
    // The text with `[q].rowid AS "__rowid_q"` added to the end of the select list for each
    // qualifier. Only for a parsed SELECT that has a FROM clause.
    QString withRowids(const QString& sql, const QStringList& qualifiers) const;
};

} // namespace Db
