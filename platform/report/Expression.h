// Formulas of report templates: constants, table.column fields, "&" (which skips Null: only
// Null & Null is Null), + - * / (Null when either side is Null), comparisons (text without
// regard to case), And Or Not, IIf, Format, IsNull, the totals Sum Count Avg Min Max over the
// rows in scope, PageNumber, PageCount, Today, and functions registered by name.
//
// A formula is read once (Expression::parse raises ExpressionSyntax with the position) and
// worked out for each row against a Scope that supplies the values.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace Report {

// A column of a table as a formula names it: members.Surname, [member list].[Given Names].
struct FieldRef
{
    QString table;
    QString column;
};

// Functions a template may call by name beyond the built-in ones; names match without regard
// to case. A function raises talvora::Error to fail the read.
using Function = std::function<QVariant(const QVariantList& arguments)>;

enum class Aggregate
{
    Sum,
    Count,
    Avg,
    Min,
    Max,
    DistinctCount
};

class Expression;

// Parentheses, operators and calls nest at most this deep in one formula.
inline constexpr int MaxFormulaNesting = 100;

// What a formula reads while it is worked out.
class Scope
{
public:
    virtual ~Scope() = default;
    virtual QVariant field(const FieldRef& ref) const = 0;
    // Calls `each` with every row of the current group (the whole report outside groups)
    // made current in turn, then puts the current row back.
    virtual void forEachRowInScope(const std::function<void()>& each) const = 0;
    virtual int pageNumber() const = 0;
    virtual int pageCount() const = 0;
    // Null when no function of that name is registered.
    virtual const Function* function(const QString& name) const = 0;
};

class Expression
{
public:
    static Expression parse(const QString& text);

    QVariant evaluate(const Scope& scope) const;
    const QString& text() const { return m_text; }
    // Every field the formula names, in order, repeats included.
    std::vector<FieldRef> fields() const;
    bool usesPageCount() const;

    struct Node;

private:
    QString m_text;
    std::shared_ptr<const Node> m_root;
};

// Orders two values as formulas compare them: Null first, numbers (dates, Currency) by value,
// text without regard to case.
int compareValues(const QVariant& a, const QVariant& b);

// The text a value shows when no display format is given: numbers without trailing zeros and
// with '.', dates as short dates, Null as empty text.
QString displayText(const QVariant& value);

} // namespace Report
