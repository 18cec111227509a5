// The data extracts a report layout reads, found in the layout itself: each of its tables other
// than the school's arts and pictures, by the extract it is bound to and the columns its fields,
// formulas, pictures, groups and links name. A report definition makes the extracts a chosen
// layout lacks from the query model, and a run that still lacks one says once what to make.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class cReportTables;
namespace Report {
class Report;
}
namespace QueryPanel {
struct QueryModel;
}

namespace TemplateExtracts {

struct Needed
{
    QString location;    // the extract's name, as the table's location gives it
    QString table;       // the table's name in the layout, which also finds an extract
    QStringList columns; // in the order the layout first names them
};

// Each extract once, in the order the report prints its tables.
QList<Needed> needed(const Report::Report& report);

// What a mail-merge template reads from the report's one extract: the columns its merge fields
// name (an underscore standing for a blank), each once, in an extract called `name`.
Needed mergeNeed(const QString& name, const QStringList& mergeFields);

// Those of `needs` that no live extract of `extracts` answers, by location or table name, as the
// preview binds them.
QList<Needed> missing(const QList<Needed>& needs, const cReportTables& extracts);

// What a run of `reportName` says when extracts are missing: each one with its columns, and
// where to make it.
QString missingText(const QString& reportName, const QList<Needed>& missing);

// An extract the query panel can show and change: every column a result field of that display
// name, and one condition that holds for every row it finds (the first of its fields, or of their
// table, that can be tested for a value), for the user to narrow. None when a column is not a
// field of the model.
struct Made
{
    QString querydef;
    QString sql;
};
std::optional<Made> made(const QueryPanel::QueryModel& model, const Needed& need);

} // namespace TemplateExtracts
