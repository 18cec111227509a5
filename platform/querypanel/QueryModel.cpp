/*
 * Gives the model its lookups, its section counts and the SQL form of a table. The lookups scan
 * the lists from the front and return pointers into them, so a pointer holds only until its list
 * is changed. With no match they return null or an empty list.
 */
#include "platform/querypanel/QueryModel.h"

#include "platform/db/SqlNames.h"

#include <QRegularExpression>

namespace QueryPanel {

QString fieldTypeName(int number)
{
    switch (number) {
    case ftString:
        return QStringLiteral("ftString");
    case ftSmallint:
        return QStringLiteral("ftSmallint");
    case ftInteger:
        return QStringLiteral("ftInteger");
    case ftWord:
        return QStringLiteral("ftWord");
    case ftBoolean:
        return QStringLiteral("ftBoolean");
    case ftFloat:
        return QStringLiteral("ftFloat");
    case ftCurrency:
        return QStringLiteral("ftCurrency");
    case ftBCD:
        return QStringLiteral("ftBCD");
    case ftDate:
        return QStringLiteral("ftDate");
    case ftTime:
        return QStringLiteral("ftTime");
    case ftDateTime:
        return QStringLiteral("ftDateTime");
    case ftAutoInc:
        return QStringLiteral("ftAutoInc");
    case ftMemo:
        return QStringLiteral("ftMemo");
    case ftFmtMemo:
        return QStringLiteral("ftFmtMemo");
    case ftFixedChar:
        return QStringLiteral("ftFixedChar");
    case ftWideString:
        return QStringLiteral("ftWideString");
    case ftLargeint:
        return QStringLiteral("ftLargeint");
    // Numbers without a case, ftBinary among them, end here.
    default:
        return {};
    }
}

QString QueryTable::fromItem() const
{
    // Only the table's name depends on `quoted`; the alias goes through jetName() either way.
    const QString table = quoted ? Db::bracketName(name) : Db::jetName(name);
    return table + QLatin1String(" AS ") + Db::jetName(alias);
}

// Has to run after entries are added or removed, since the stored counts do not follow the lists.
// condCount is left as it is: no list of the model gives it.
void QueryModel::countSections()
{
    operatCount = int(operators.size());
    tableCount = int(tables.size());
    fieldCount = int(fields.size());
    fieldGroupCount = int(groups.size());
}

const QueryOperator* QueryModel::findOperator(const QString& name) const
{
    for (const QueryOperator& op : operators) {
        if (op.name == name)
            return &op;
    }
    return nullptr;
}

// The match is exact, case included, and the first table with the alias wins.
const QueryTable* QueryModel::findTable(const QString& alias) const
{
    for (const QueryTable& table : tables) {
        if (table.alias == alias)
            return &table;
    }
    return nullptr;
}

const QueryField* QueryModel::findField(int id) const
{
    for (const QueryField& field : fields) {
        if (field.id == id)
            return &field;
    }
    return nullptr;
}

// Takes only links whose first side is this alias, in model order. Both the file writer and the
// model check rely on that order.
QList<const QueryLink*> QueryModel::linksFrom(const QString& alias) const
{
    QList<const QueryLink*> found;
    for (const QueryLink& link : links) {
        if (link.alias1 == alias)
            found << &link;
    }
    return found;
}

} // namespace QueryPanel
