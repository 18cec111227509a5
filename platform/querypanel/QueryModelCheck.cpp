/*
 * Compares the parts of a model with each other and collects a sentence for each mismatch instead
 * of stopping at the first. The set of table aliases is built first, because the checks of links
 * and fields look names up in it. Operators and field IDs are looked up through the model itself.
 * The model is only read.
 */
#include "platform/querypanel/QueryModelCheck.h"

#include <QSet>

namespace QueryPanel {
namespace {

// Compares a count as [Main] states it with the size of its list. A model changed in memory fails
// here until countSections() has run.
void checkCount(QStringList& faults, const char* key, int stated, qsizetype sections,
                const char* what)
{
    if (stated != sections)
        faults << QStringLiteral("[Main] %1 is %2, but the model holds %3 %4.")
                      .arg(QLatin1String(key))
                      .arg(stated)
                      .arg(sections)
                      .arg(QLatin1String(what));
}

// Shared by the field groups and the root group; `where` opens the sentence. An ID listed twice in
// a group is not reported.
void checkFieldIds(QStringList& faults, const QueryModel& model, const QString& where,
                   const QList<int>& ids)
{
    for (int id : ids) {
        if (!model.findField(id))
            faults
                << QStringLiteral("%1 names field ID %2, which no field has.").arg(where).arg(id);
    }
}

} // namespace

QStringList checkQueryModel(const QueryModel& model)
{
    QStringList faults;
    checkCount(faults, "OperatCount", model.operatCount, model.operators.size(), "operators");
    checkCount(faults, "TableCount", model.tableCount, model.tables.size(), "tables");
    checkCount(faults, "FieldCount", model.fieldCount, model.fields.size(), "fields");
    checkCount(faults, "FieldGroups", model.fieldGroupCount, model.groups.size(), "field groups");

    QSet<QString> aliases;
    for (const QueryTable& table : model.tables) {
        if (aliases.contains(table.alias))
            faults << QStringLiteral("The alias %1 stands for two tables.").arg(table.alias);
        // Inserted even when already present, so an alias used by three tables is reported twice.
        aliases.insert(table.alias);
    }
    for (const QueryLink& link : model.links) {
        for (const QString& alias : {link.alias1, link.alias2}) {
            if (!aliases.contains(alias))
                faults << QStringLiteral("The link %1-%2 names %3, which is no table's alias.")
                              .arg(link.alias1, link.alias2, alias);
        }
        // The three lists run in parallel, one entry per joined pair: two fields on each side need
        // two comparisons.
        if (link.fields1.size() != link.fields2.size() ||
            link.operators.size() != link.fields1.size())
            faults << QStringLiteral("The link %1-%2 does not pair its fields and comparisons.")
                          .arg(link.alias1, link.alias2);
    }
    for (const QueryTable& table : model.tables) {
        QStringList joined;
        for (const QueryLink* link : model.linksFrom(table.alias))
            joined << link->alias2;
        // Compares order and repeats as well as names. If the links from a table lead to B, B and
        // C in that order, its list must read B,B,C; both "B,C" and "C,B,B" are faults.
        if (joined != table.links)
            faults << QStringLiteral("The table %1 lists the links %2, but its links join %3.")
                          .arg(table.alias, table.links.join(QLatin1Char(',')),
                               joined.join(QLatin1Char(',')));
    }

    QSet<int> ids;
    for (const QueryField& field : model.fields) {
        const QString name =
            QStringLiteral("The field %1 (%2)").arg(field.displayName).arg(field.id);
        if (ids.contains(field.id))
            faults << QStringLiteral("The field ID %1 is used twice.").arg(field.id);
        ids.insert(field.id);
        // A virtual field belongs to no table, so its alias is not looked at.
        if (!field.isVirtual() && !aliases.contains(field.tableAlias))
            faults << QStringLiteral("%1 names the table %2, which is no table's alias.")
                          .arg(name, field.tableAlias);
        for (const QString& op : field.operators) {
            if (!model.findOperator(op))
                faults << QStringLiteral("%1 offers the operator %2, which the model lacks.")
                              .arg(name, op);
        }
        // Items and values pair up by position, so lists of different length leave an entry
        // without its partner.
        if (field.items.size() != field.values.size())
            faults << QStringLiteral("%1 has %2 items but %3 values.")
                          .arg(name)
                          .arg(field.items.size())
                          .arg(field.values.size());
    }
    for (const QueryFieldGroup& group : model.groups)
        checkFieldIds(faults, model, QStringLiteral("The group %1").arg(group.name), group.fields);
    checkFieldIds(faults, model, QStringLiteral("The root group"), model.rootFields);
    return faults;
}

} // namespace QueryPanel
