// A query of the query panel over a query model: condition rows (a field, an operator, values
// and their captions, a check box) in AND/OR groups that stand in brackets, and result fields
// with their captions. BuildQuery writes it as Jet SQL; it is saved as text of our own and read
// back, and the SQL it writes can be read back too.
#pragma once

#include "platform/base/Error.h"
#include "platform/querypanel/QueryModel.h"

#include <memory>
#include <vector>

namespace QueryPanel {

// A query that cannot be built, saved text or SQL that cannot be read, a value list refused.
class QueryError : public talvora::Error
{
public:
    using talvora::Error::Error;
};

// Groups (brackets and subqueries) nest at most this deep in one query; the readers of saved
// queries and of SQL refuse deeper ones.
inline constexpr int MaxConditionNesting = 50;

// How the items of a group combine: all hold, any holds, none holds, not all hold.
enum class GroupLink
{
    All,
    Any,
    None,
    NotAll
};

struct QueryDefinition;

// A condition row, or a group of rows in brackets (the root group holds the whole condition).
struct QueryNode
{
    enum class Kind
    {
        Condition,
        Group
    };
    QueryNode() = default;
    explicit QueryNode(Kind nodeKind) : kind(nodeKind) {}

    Kind kind = Kind::Condition;
    int rowId = 0;
    bool checked = true; // an unticked row or group leaves the SQL

    // A condition: the field by its ID, the operator by name, a value (and the caption shown
    // for it) per value place; a list operator takes every value as an item.
    int fieldId = 0;
    QString op;
    QStringList values;
    QStringList captions;
    std::shared_ptr<QueryDefinition> subQuery; // the SubQuery operator's nested query

    // A group.
    GroupLink link = GroupLink::All;
    std::vector<QueryNode> items;

    bool isGroup() const { return kind == Kind::Group; }
    bool operator==(const QueryNode& other) const;
};

struct QueryResultField
{
    int fieldId = 0;
    QString caption; // the result column's name

    bool operator==(const QueryResultField&) const = default;
};

struct QueryDefinition
{
    QueryNode root{QueryNode::Kind::Group};
    std::vector<QueryResultField> results;
    bool allFields = false; // every field is output ("*")

    bool operator==(const QueryDefinition&) const = default;
};

// The result fields as callers count them.
class ResultFieldList
{
public:
    ResultFieldList(int count, bool all) : m_count(count), m_all(all) {}
    int Count() const { return m_count; }
    QString Caption() const { return m_all ? QStringLiteral("*") : QString(); }

private:
    int m_count;
    bool m_all;
};

// What building an extract asks of a query panel: build, then its statement and result fields.
class QuerySource
{
public:
    virtual ~QuerySource() = default;
    virtual void BuildQuery() = 0;
    virtual QString SQL() const = 0;
    virtual ResultFieldList ResultFields() const = 0;
};

class Query : public QuerySource
{
public:
    explicit Query(const QueryModel& model);

    const QueryModel& model() const { return *m_model; }
    const QueryDefinition& definition() const { return m_definition; }
    void setDefinition(const QueryDefinition& definition);

    // Rows: a new condition or group in the group `parentRowId` (0: the root); its row ID.
    int addCondition(int fieldId, const QString& op, const QStringList& values = {},
                     const QStringList& captions = {}, int parentRowId = 0);
    int addGroup(GroupLink link, int parentRowId = 0);
    void setRootLink(GroupLink link);
    void addResultField(int fieldId, const QString& caption = {});
    void setAllFields(bool all);
    // A condition or group by row ID; null when there is none.
    QueryNode* ConditionByID(int rowId);

    void ClearAll();
    // Writes the SQL; raises QueryError naming the row or field that cannot be written.
    void BuildQuery() override;
    // The statement of the last BuildQuery; empty when no ticked condition gives criteria.
    QString SQL() const override { return m_sql; }
    const QString& SQLSelectClause() const { return m_selectClause; }
    ResultFieldList ResultFields() const override;

    QString SaveQueryToString() const;
    // Raise QueryError, leaving the query as it was, for text that is not ours, or SQL of
    // another shape than this builder writes.
    void LoadQueryFromString(const QString& text);
    void ParseSQL(const QString& sql);

private:
    const QueryModel* m_model;
    QueryDefinition m_definition;
    int m_nextRowId = 1;
    QString m_sql;
    QString m_selectClause;
};

} // namespace QueryPanel
