/*
 * Holds a query as a tree of condition rows and groups, and hands it to the writers and readers
 * for SQL and saved text. Edits find their group by row ID and append to it without touching the
 * SQL, which stays that of the last BuildQuery() until the next one. Loading, parsing and clearing
 * replace the tree through setDefinition(), which empties the SQL and sets the row numbering anew.
 */
#include "platform/querypanel/Query.h"

#include "platform/querypanel/QuerySqlReader.h"
#include "platform/querypanel/QuerySqlWriter.h"
#include "platform/querypanel/QueryText.h"

namespace QueryPanel {
namespace {

QueryNode* findRow(QueryNode& node, int rowId)
{
    if (node.rowId == rowId)
        return &node;
    for (QueryNode& item : node.items) {
        if (QueryNode* found = findRow(item, rowId))
            return found;
    }
    return nullptr;
}

int highestRowId(const QueryNode& node)
{
    int highest = node.rowId;
    for (const QueryNode& item : node.items)
        highest = std::max(highest, highestRowId(item));
    return highest;
}

} // namespace

bool QueryNode::operator==(const QueryNode& other) const
{
    // Nested queries are compared by content, not by pointer; one present on only one side makes
    // the rows differ.
    const bool sameSub = (!subQuery && !other.subQuery) ||
                         (subQuery && other.subQuery && *subQuery == *other.subQuery);
    return kind == other.kind && rowId == other.rowId && checked == other.checked &&
           fieldId == other.fieldId && op == other.op && values == other.values &&
           captions == other.captions && sameSub && link == other.link && items == other.items;
}

// Only the address is kept, so the model must outlive the query.
Query::Query(const QueryModel& model) : m_model(&model) {}

void Query::setDefinition(const QueryDefinition& definition)
{
    m_definition = definition;
    // New rows continue after the highest ID in the tree: with rows 2 and 7 the next is 8, and an
    // empty definition starts at 1.
    m_nextRowId = highestRowId(m_definition.root) + 1;
    m_sql.clear();
    m_selectClause.clear();
}

int Query::addCondition(int fieldId, const QString& op, const QStringList& values,
                        const QStringList& captions, int parentRowId)
{
    // The default 0 finds the root group, whose row ID is 0 unless a definition sets another.
    QueryNode* parent = ConditionByID(parentRowId);
    if (!parent || !parent->isGroup())
        throw QueryError(QStringLiteral("There is no group with the row ID %1.").arg(parentRowId));
    QueryNode row;
    row.rowId = m_nextRowId++;
    row.fieldId = fieldId;
    row.op = op;
    row.values = values;
    row.captions = captions.isEmpty() ? values : captions;
    parent->items.push_back(row);
    return row.rowId;
}

int Query::addGroup(GroupLink link, int parentRowId)
{
    QueryNode* parent = ConditionByID(parentRowId);
    if (!parent || !parent->isGroup())
        throw QueryError(QStringLiteral("There is no group with the row ID %1.").arg(parentRowId));
    QueryNode group{QueryNode::Kind::Group};
    group.rowId = m_nextRowId++;
    group.link = link;
    parent->items.push_back(group);
    return group.rowId;
}

void Query::setRootLink(GroupLink link)
{
    m_definition.root.link = link;
}

void Query::addResultField(int fieldId, const QString& caption)
{
    m_definition.results.push_back(QueryResultField{fieldId, caption});
}

void Query::setAllFields(bool all)
{
    m_definition.allFields = all;
}

QueryNode* Query::ConditionByID(int rowId)
{
    // The pointer leads into the tree's vectors, so adding rows or replacing the definition may
    // invalidate it.
    return findRow(m_definition.root, rowId);
}

void Query::ClearAll()
{
    setDefinition(QueryDefinition{});
}

void Query::BuildQuery()
{
    // Written to a local first: if this raises, the previous statement and select clause remain.
    const WrittenQuery written = writeQuery(*m_model, m_definition);
    m_sql = written.sql;
    m_selectClause = written.selectClause;
}

ResultFieldList Query::ResultFields() const
{
    return ResultFieldList(m_definition.allFields ? 0 : int(m_definition.results.size()),
                           m_definition.allFields);
}

QString Query::SaveQueryToString() const
{
    return QueryText::save(*m_model, m_definition);
}

void Query::LoadQueryFromString(const QString& text)
{
    // The text is read completely before anything is replaced, so an error leaves the tree,
    // numbering and SQL unchanged.
    setDefinition(QueryText::load(*m_model, text));
}

void Query::ParseSQL(const QString& sql)
{
    setDefinition(readQuerySql(*m_model, sql));
}

} // namespace QueryPanel
