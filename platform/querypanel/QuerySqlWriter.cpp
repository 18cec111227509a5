/*
 * Builds the SQL of a QueryDefinition from the model's field expressions and operator templates.
 * writeQuery runs one SqlWriter through select, where and from, in that order, because the first
 * two collect in m_aliases the tables that FROM has to join. A subquery goes back through
 * writeQuery and so has its own writer and its own tables. What cannot be written raises
 * QueryError, which conditionGap uses to tell what a single condition still lacks. The reader
 * compares its input with this output character by character, so blanks and order matter.
 */
#include "platform/querypanel/QuerySqlWriter.h"

#include "platform/db/SqlNames.h"
#include "platform/querypanel/QueryJoins.h"
#include "platform/querypanel/QueryValues.h"

namespace QueryPanel {
namespace {

// Searches the names of the numbers 1 to ftBinary; a name that is none of them counts as ftString.
int typeNumberOf(const QString& name)
{
    for (int n = 1; n <= ftBinary; ++n) {
        if (fieldTypeName(n) == name)
            return n;
    }
    return ftString;
}

class SqlWriter
{
public:
    SqlWriter(const QueryModel& model) : m_model(model) {}

    void useField(const QueryField& field)
    {
        if (!field.isVirtual()) {
            useAlias(field.tableAlias);
            return;
        }
        // A virtual field reads the tables it names, as "[members].[DOB]" does.
        for (const QueryTable& table : m_model.tables) {
            // The alias is searched with its brackets and dot, so mem is not found in
            // "[members].[DOB]".
            if (field.fieldExpr.contains(QLatin1Char('[') + table.alias + QLatin1String("]."),
                                         Qt::CaseInsensitive))
                useAlias(table.alias);
        }
    }

    QString select(const QueryDefinition& query, bool nested)
    {
        // No table is noted for "*"; the tables then come from the conditions alone.
        if (query.allFields || query.results.empty())
            return QStringLiteral("*");
        QStringList items;
        for (const QueryResultField& result : query.results) {
            const QueryField& field = modelField(m_model, result.fieldId);
            useField(field);
            // A subquery yields its first result field only, without a caption.
            if (nested)
                return fieldExpression(field);
            const QString caption = result.caption.isEmpty() ? field.displayName : result.caption;
            // A "]" would end the bracketed name early.
            if (caption.contains(QLatin1Char(']')))
                throw QueryError(QStringLiteral("The caption \"%1\" of a result field cannot hold "
                                                "\"]\".")
                                     .arg(caption));
            items << fieldExpression(field) + QLatin1String(" AS ") + Db::bracketName(caption);
        }
        return items.join(QLatin1String(", "));
    }

    QString where(const QueryNode& node, bool inner)
    {
        // An empty string means that nothing is written: unchecked nodes and groups left without
        // parts vanish, so no empty brackets or dangling joins arise.
        if (!node.checked)
            return {};
        if (!node.isGroup())
            return condition(node);
        QStringList parts;
        for (const QueryNode& item : node.items) {
            const QString part = where(item, true);
            if (!part.isEmpty())
                parts << part;
        }
        if (parts.isEmpty())
            return {};
        // None is written as NOT (a OR b) and NotAll as NOT (a AND b), so None shares the OR with
        // Any.
        const bool any = node.link == GroupLink::Any || node.link == GroupLink::None;
        const QString joined = parts.join(any ? QLatin1String(" OR ") : QLatin1String(" AND "));
        if (node.link == GroupLink::None || node.link == GroupLink::NotAll)
            return QLatin1String("NOT (") + joined + QLatin1Char(')');
        // Brackets are needed only around several parts inside another group: a AND (b OR c)
        // becomes a AND b once c is unchecked.
        return inner && parts.size() > 1 ? QLatin1Char('(') + joined + QLatin1Char(')') : joined;
    }

    // Complete only after select and where have run.
    QString from() const { return joinedTables(m_model, m_aliases); }

    QString condition(const QueryNode& node)
    {
        const QueryField& field = modelField(m_model, node.fieldId);
        const QueryOperator* op = m_model.findOperator(node.op);
        if (!op)
            throw QueryError(QStringLiteral("The condition on %1 uses the operator %2, which the "
                                            "query model does not have.")
                                 .arg(field.displayName, node.op));
        useField(field);
        const QString where = conditionText(m_model, node);
        const ValueClass kind =
            valueClassOf(op->exprType == QLatin1String("SameAsField") ? field.fieldType
                                                                      : typeNumberOf(op->exprType));
        // Indexes without a bounds check, so for scalar operators requireValues has to run before
        // the loop.
        auto value = [&](int index) { return node.values[index]; };
        if (op->valueKind == QLatin1String("vkScalar"))
            requireValues(node, *op, where);
        const QString& t = op->sqlName;
        QString out;
        bool inQuote = false;
        for (qsizetype i = 0; i < t.size();) {
            if (t.mid(i, 2) == QLatin1String("@f")) {
                out += fieldExpression(field);
                i += 2;
                continue;
            }
            if (t[i] == QLatin1Char('@') && i + 1 < t.size() &&
                (t[i + 1] == QLatin1Char('1') || t[i + 1] == QLatin1Char('2'))) {
                const int index = t[i + 1].digitValue() - 1;
                // In "@f = '@1'" the place at 6 has a quote on either side, so the opening one is
                // chopped from out and i moves by 1 + 2 to 9, past the closing one. In "like
                // '@1*'" the quotes stay, because the value shares them with the wildcard.
                const bool slot = inQuote && out.endsWith(QLatin1Char('\'')) && i + 2 < t.size() &&
                                  t[i + 2] == QLatin1Char('\'');
                if (slot) {
                    out.chop(1); // the template's quotes give way to the literal's own
                    inQuote = false;
                    i += 1;
                }
                if (op->valueKind == QLatin1String("vkSubQuery"))
                    out += nestedQuery(node, where);
                else if (op->valueKind == QLatin1String("vkList"))
                    out += listOf(node, kind, where);
                else if (inQuote && !slot && t.contains(QLatin1String("like"), Qt::CaseInsensitive))
                    out += textInQuotes(likeText(value(index)));
                else if (inQuote && !slot)
                    out += textInQuotes(value(index));
                else
                    out += valueLiteral(value(index), kind, where);
                i += 2;
                continue;
            }
            if (t[i] == QLatin1Char('\''))
                inQuote = !inQuote;
            out += t[i];
            ++i;
        }
        return out;
    }

private:
    static void requireValues(const QueryNode& node, const QueryOperator& op, const QString& where)
    {
        // Looks for @2 first, so that a template with both places counts as 2. Blank values count
        // as missing: with two places, "5" and " " give "the second value is missing."
        const int places = op.sqlName.contains(QLatin1String("@2"))   ? 2
                           : op.sqlName.contains(QLatin1String("@1")) ? 1
                                                                      : 0;
        auto missing = [&](int index) {
            return index >= node.values.size() || node.values[index].trimmed().isEmpty();
        };
        QString reason;
        if (places == 1 && missing(0))
            reason = QStringLiteral("the value is missing.");
        else if (places == 2 && missing(0) && missing(1))
            reason = QStringLiteral("both values are missing.");
        else if (places == 2 && missing(0))
            reason = QStringLiteral("the first value is missing.");
        else if (places == 2 && missing(1))
            reason = QStringLiteral("the second value is missing.");
        // conditionGap strips this same prefix, so the two have to agree.
        if (!reason.isEmpty())
            throw QueryError(where + QLatin1String(": ") + reason);
    }

    QString listOf(const QueryNode& node, ValueClass kind, const QString& where)
    {
        QStringList items;
        // Blank items are skipped: "1", " ", "3" gives two literals. The comma that joins them has
        // no blank after it, as the reader's list pattern expects.
        for (const QString& item : node.values) {
            if (!item.trimmed().isEmpty())
                items << valueLiteral(item, kind, where);
        }
        if (items.isEmpty())
            throw QueryError(QStringLiteral("%1: the list holds no value yet.").arg(where));
        return items.join(QLatin1Char(','));
    }

    QString nestedQuery(const QueryNode& node, const QString& where)
    {
        if (!node.subQuery || node.subQuery->results.empty())
            throw QueryError(QStringLiteral("%1: the subquery selects no field.").arg(where));
        // Puts the outer condition in front of the message, so an error deep inside names the
        // conditions that lead to it.
        try {
            return writeQuery(m_model, *node.subQuery, true).sql;
        } catch (const QueryError& e) {
            throw QueryError(QStringLiteral("%1: in its subquery, %2").arg(where, e.message()));
        }
    }

    void useAlias(const QString& alias)
    {
        // Keeps each alias once, in order of first use, which is the order joinedTables receives.
        if (!m_aliases.contains(alias))
            m_aliases << alias;
    }

    const QueryModel& m_model;
    QStringList m_aliases;
};

} // namespace

// The reader finds its fields by this same text, so a change here changes what it recognises. A
// virtual field's expression is used as it stands.
QString fieldExpression(const QueryField& field)
{
    if (field.isVirtual())
        return field.fieldExpr;
    return Db::jetName(field.tableAlias) + QLatin1Char('.') +
           (field.quoted ? Db::bracketName(field.fieldExpr) : field.fieldExpr);
}

// The label in front of error messages; an operator the model lacks appears under its stored name.
QString conditionText(const QueryModel& model, const QueryNode& row)
{
    const QueryOperator* op = model.findOperator(row.op);
    return modelField(model, row.fieldId).displayName + QLatin1Char(' ') +
           (op ? op->displayName : row.op);
}

// Writes the row alone with a throwaway writer and returns the reason for a failure, or an empty
// string when the condition is complete. A message that begins with the condition's label loses
// it; others, such as the one for an unknown operator, stay whole.
QString conditionGap(const QueryModel& model, const QueryNode& row)
{
    try {
        SqlWriter(model).condition(row);
    } catch (const QueryError& e) {
        QString reason = e.message();
        const QString where = conditionText(model, row) + QLatin1String(": ");
        if (reason.startsWith(where))
            reason.remove(0, where.size());
        return reason;
    }
    return {};
}

// Raises instead of returning null, so callers can use the field without a test.
const QueryField& modelField(const QueryModel& model, int fieldId)
{
    const QueryField* field = model.findField(fieldId);
    if (!field)
        throw QueryError(
            QStringLiteral("The query model has no field with the ID %1.").arg(fieldId));
    return *field;
}

WrittenQuery writeQuery(const QueryModel& model, const QueryDefinition& query, bool nested)
{
    SqlWriter writer(model);
    WrittenQuery written;
    written.selectClause = writer.select(query, nested);
    const QString where = writer.where(query.root, false);
    // Without conditions an outer query gets only its select clause and an empty sql, while a
    // subquery is still written.
    if (where.isEmpty() && !nested)
        return written;
    written.sql = QLatin1String("SELECT ") + written.selectClause;
    // Asked for after where, which may have added tables. It can be empty, for instance when a
    // virtual field names no table, and FROM is then left out.
    const QString from = writer.from();
    if (!from.isEmpty())
        written.sql += QLatin1String(" FROM ") + from;
    if (!where.isEmpty())
        written.sql += QLatin1String(" WHERE ") + where;
    return written;
}

} // namespace QueryPanel
