/*
 * Finds out which columns a layout reads from each of its tables and helps supply the extracts
 * that are not there. needed walks the report's tables and has columnsOf collect the fields named
 * in groups, bands, links and sub-reports; mergeNeed builds the same kind of need from merge
 * fields. missing then filters the needs against a report's extracts, after which missingText
 * words the message or made builds a query from the model. Nothing is kept between calls.
 */
#include "reports/TemplateExtracts.h"

#include "platform/querypanel/Query.h"
#include "platform/querypanel/QueryModel.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPart.h"
#include "reports/cReportTables.h"

#include <algorithm>

namespace TemplateExtracts {
namespace {

// needed passes over these two tables, so no extract is asked for them.
bool schoolTable(const QString& name)
{
    return name.compare(QStringLiteral("art"), Qt::CaseInsensitive) == 0 ||
           name.compare(QStringLiteral("pictures"), Qt::CaseInsensitive) == 0;
}

void noteField(const Report::FieldRef& ref, const Report::ReportPart& part,
               QList<QStringList>& columnsOfTable)
{
    // Tables count from 1 and the lists from 0, so columnsOfTable needs one list for each table of
    // `part`. The first table of that name takes the column, in the spelling met first; a field of
    // an unknown table is dropped.
    for (int t = 1; t <= part.tableCount(); ++t) {
        if (part.table(t).name.compare(ref.table, Qt::CaseInsensitive) != 0)
            continue;
        QStringList& columns = columnsOfTable[t - 1];
        if (!columns.contains(ref.column, Qt::CaseInsensitive))
            columns << ref.column;
        return;
    }
}

void noteExpression(const std::optional<Report::Expression>& expression,
                    const Report::ReportPart& part, QList<QStringList>& columnsOfTable)
{
    if (!expression)
        return;
    for (const Report::FieldRef& ref : expression->fields())
        noteField(ref, part, columnsOfTable);
}

// The columns of `part`'s tables that a sub-report below it reads: the engine looks a table up
// from the innermost part out, so a name no part in between has is `part`'s.
void noteOuterFields(const Report::ReportPart& sub, const Report::ReportPart& part,
                     QStringList shadowed, QList<QStringList>& columnsOfTable)
{
    // `shadowed` is passed by value, so the names added here hold for this sub-report and those
    // below it but not for its neighbours. If `part` has Students and the sub-report has Fees,
    // Students.name is noted for `part`; if the sub-report has a Students of its own, it is not.
    for (int t = 1; t <= sub.tableCount(); ++t)
        shadowed << sub.table(t).name;
    const auto note = [&](const Report::FieldRef& ref) {
        if (!shadowed.contains(ref.table, Qt::CaseInsensitive))
            noteField(ref, part, columnsOfTable);
    };
    const auto noteAll = [&](const std::optional<Report::Expression>& expression) {
        if (expression)
            for (const Report::FieldRef& ref : expression->fields())
                note(ref);
    };
    for (const Report::Group& group : sub.groups)
        noteAll(group.by);
    for (const Report::Band* band : sub.bandsInOrder())
        for (const Report::Element& element : band->elements)
            noteAll(element.value);
    for (const Report::ReportPart* inner : sub.subreports()) {
        // A link's master side is read in the part that holds the sub-report, so it is tested
        // before the recursion adds the inner part's own tables.
        for (const Report::Link& link : inner->links)
            note(link.master);
        noteOuterFields(*inner, part, shadowed, columnsOfTable);
    }
}

// The columns each table of `part` is read by, in the order the part names them.
QList<QStringList> columnsOf(const Report::ReportPart& part)
{
    // One empty list for each table, so that a table no field names still has its place.
    QList<QStringList> columns(part.tableCount());
    for (const Report::Group& group : part.groups)
        noteExpression(group.by, part, columns);
    for (const Report::Band* band : part.bandsInOrder()) {
        for (const Report::Element& element : band->elements)
            noteExpression(element.value, part, columns);
    }
    // The child side of a link belongs to this part, the master side to the part around it. That
    // is why this part's own links give their child here and those of its sub-reports give their
    // master below.
    for (const Report::Link& link : part.links)
        noteField(link.child, part, columns);
    for (const Report::ReportPart* sub : part.subreports()) {
        for (const Report::Link& link : sub->links)
            noteField(link.master, part, columns);
        noteOuterFields(*sub, part, {}, columns);
    }
    return columns;
}

bool answers(const cReportTables& extracts, const QString& name)
{
    for (int i = 1; i <= extracts.numtables(); ++i) {
        const cReportTableType* extract = extracts.table(i);
        // A removed extract stays in the list until a save, so it has to be passed over. The name
        // must match in letter case too, unlike column names.
        if (!extract->deleted && extract->tablename == name)
            return true;
    }
    return false;
}

const QueryPanel::QueryField* resultField(const QueryPanel::QueryModel& model,
                                          const QString& column)
{
    // The pointer leads into model.fields, so it holds only as long as the model lives and its
    // fields are not changed.
    for (const QueryPanel::QueryField& field : model.fields) {
        if (field.uir && field.displayName.compare(column, Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

// made adds its condition with this same operator, so a field that does not list it cannot carry
// the condition.
bool testsForAValue(const QueryPanel::QueryField& field)
{
    return field.uic && field.operators.contains(QStringLiteral("IsNotNull"));
}

} // namespace

QList<Needed> needed(const Report::Report& report)
{
    QList<Needed> out;
    for (const Report::TableEntry& entry : report.tables()) {
        if (schoolTable(entry.name))
            continue;
        const QString location = entry.location.isEmpty() ? entry.name : entry.location;
        // The index counts from 1 within the entry's own part. value() gives an empty list where
        // the index is out of range.
        const QStringList columns = columnsOf(*entry.part).value(entry.index - 1);
        // Tables bound to one location share one need, which keeps the first one's table name.
        // Columns "Name, Due" and then "due, Paid" give "Name, Due, Paid".
        auto same = std::find_if(out.begin(), out.end(),
                                 [&](const Needed& n) { return n.location == location; });
        if (same == out.end()) {
            out << Needed{location, entry.name, columns};
            continue;
        }
        for (const QString& column : columns) {
            if (!same->columns.contains(column, Qt::CaseInsensitive))
                same->columns << column;
        }
    }
    return out;
}

Needed mergeNeed(const QString& name, const QStringList& mergeFields)
{
    Needed need{name, name, {}};
    // Taken by value because the name is changed: "First_Name" becomes "First Name", and the two
    // spellings count as one column.
    for (QString column : mergeFields) {
        column.replace(QLatin1Char('_'), QLatin1Char(' '));
        if (!need.columns.contains(column, Qt::CaseInsensitive))
            need.columns << column;
    }
    return need;
}

QList<Needed> missing(const QList<Needed>& needs, const cReportTables& extracts)
{
    QList<Needed> out;
    for (const Needed& need : needs) {
        // Either name is enough. The columns are not compared, so an extract of the right name
        // counts as present whatever fields it has.
        if (!answers(extracts, need.location) && !answers(extracts, need.table))
            out << need;
    }
    return out;
}

QString missingText(const QString& reportName, const QList<Needed>& missing)
{
    QStringList lines;
    for (const Needed& need : missing) {
        lines << (need.columns.isEmpty()
                      ? QStringLiteral("\"%1\"").arg(need.location)
                      : QStringLiteral("\"%1\", with the columns %2")
                            .arg(need.location, need.columns.join(QStringLiteral(", "))));
    }
    // The three texts go in with a single arg call, so a "%1" inside a report or extract name is
    // left as it is.
    return QStringLiteral("The report \"%1\" cannot be printed: its layout reads %2 that the "
                          "report does not have:\n\n%3\n\nOpen the report in Settings > "
                          "Reports..., add each one under that name (right-click Data Extracts: "
                          "New Data Extract) and tick those columns as its result fields on the "
                          "Data Selection page; or choose the layout again as the Report File, "
                          "which adds what it reads.")
        .arg(reportName,
             missing.size() == 1 ? QStringLiteral("a data extract")
                                 : QStringLiteral("%1 data extracts").arg(missing.size()),
             lines.join(QLatin1Char('\n')));
}

// All or nothing: one column without a result field in the model gives none, rather than an
// extract that lacks it.
std::optional<Made> made(const QueryPanel::QueryModel& model, const Needed& need)
{
    QList<const QueryPanel::QueryField*> results;
    for (const QString& column : need.columns) {
        const QueryPanel::QueryField* field = resultField(model, column);
        if (!field)
            return std::nullopt;
        results << field;
    }
    // A need without columns ends here; the search below relies on results.first().
    if (results.isEmpty())
        return std::nullopt;
    const QueryPanel::QueryField* tested = nullptr;
    // The first result field that can be tested wins: with Name and Due, where only Due can be,
    // the condition goes on Due.
    for (const QueryPanel::QueryField* field : results) {
        if (testsForAValue(*field)) {
            tested = field;
            break;
        }
    }
    // None of its own: a field of the first one's table, which joins nothing more.
    for (int f = 0; !tested && f < model.fields.size(); ++f) {
        const QueryPanel::QueryField& field = model.fields.at(f);
        if (!field.isVirtual() && field.tableAlias == results.first()->tableAlias &&
            testsForAValue(field))
            tested = &field;
    }
    if (!tested)
        return std::nullopt;
    QueryPanel::Query query(model);
    query.addCondition(tested->id, QStringLiteral("IsNotNull"));
    for (const QueryPanel::QueryField* field : results)
        query.addResultField(field->id);
    // Both texts are taken from the one query after it is built with its condition and fields, so
    // querydef and sql describe the same selection.
    query.BuildQuery();
    return Made{query.SaveQueryToString(), query.SQL()};
}

} // namespace TemplateExtracts
