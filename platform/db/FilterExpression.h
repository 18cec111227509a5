// Filter, Find and Sort strings of a recordset ("field='x' and n>=2", "[when] desc"), parsed once
// and evaluated in C++ on a recordset's cached rows.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <span>

namespace Db {

// Resolves a field name to its ordinal; raises when the name is unknown or ambiguous.
using FieldResolver = std::function<int(const QString&)>;

struct FilterComparison
{
    enum class Op
    {
        Equal,
        NotEqual,
        Less,
        Greater,
        LessEqual,
        GreaterEqual,
        Like
    };
    QString field;
    int ordinal = -1;
    Op op = Op::Equal;
    // Invalid for NULL; a QString for text and LIKE patterns; a double for numbers and #dates#.
    QVariant value;

    // Text compares without regard to case; a number field against a number or a numeric text
    // compares numerically; a Null field matches only "= NULL".
    bool matches(const QVariant& fieldValue) const;
};

class FilterExpression
{
public:
    // term { AND|OR term }, AND binding tighter. Raises DbError on a malformed expression.
    static FilterExpression parse(const QString& text);
    // Exactly one comparison, as Find takes it.
    static FilterComparison parseCriterion(const QString& text);

    void resolve(const FieldResolver& ordinalOf);
    bool matches(std::span<const QVariant> row) const;
    bool matches(const QVariantList& row) const
    {
        return matches(std::span<const QVariant>(row.constData(), std::size_t(row.size())));
    }

private:
    QList<QList<FilterComparison>> m_anyOf; // OR of AND-groups
};

struct SortKey
{
    QString field;
    int ordinal = -1;
    bool descending = false;
};

// "field [ASC|DESC] {, field [ASC|DESC]}"; empty text gives no keys.
QList<SortKey> parseSortKeys(const QString& text);

// Order of two values in a sort: Null first, then numbers, then text without regard to case,
// then bytes.
int compareSortValues(const QVariant& a, const QVariant& b);

} // namespace Db
