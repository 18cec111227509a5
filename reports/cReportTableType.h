// One data extract of a report: a named SQL query over the school database, with the query
// panel's own saved description of it and, once opened, its rows.
#pragma once

#include "platform/db/Recordset.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

struct cReportTableType
{
    QString k;         // the row's key; empty until the extract is first saved
    QString tablename; // the name a template's table must carry to be bound to the extract
    QString sql;       // as stored; the runnable text after parameter substitution
    QString querydef;  // the query panel's text
    // The extract's rows, read-only; none until openrecordsets. Shared, so that a preview keeps
    // the rows it binds for as long as it shows them.
    std::shared_ptr<Db::Recordset> r;
    bool deleted = false; // removed; soft-deleted by the next save
    // The stored row as it was read or last saved, the conditions of the next save; none for an
    // extract not read from the file.
    struct Stored
    {
        QVariant tablename;
        QVariant sql;
        QVariant querydef;
    };
    std::optional<Stored> stored;
};
