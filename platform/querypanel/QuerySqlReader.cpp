/*
 * Turns SQL text back into a QueryDefinition by splitting it at the top-level FROM and WHERE,
 * looking each result field up by its written expression, and parsing the conditions by recursive
 * descent. Each operator's template becomes a regular expression, so a condition is recognised by
 * trying the model's operators at the current position. SqlReader keeps that position in m_text
 * and m_at, which the sequence, item and condition steps share; a subquery gets a reader of its
 * own. The FROM clause is never parsed; instead the finished definition is written again and must
 * give the same text.
 */
#include "platform/querypanel/QuerySqlReader.h"

#include "platform/base/NestingDepth.h"
#include "platform/querypanel/QuerySqlWriter.h"
#include "platform/querypanel/QueryValues.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace QueryPanel {
namespace {

// Holds no capturing group, so it can be put into a larger pattern several times; whoever embeds
// it must add the enclosing group. Inside quotes '' stands for one quote, so 'O''Brien' is a
// single literal.
const QString SqlLiteralPattern =
    QStringLiteral(R"('(?:[^']|'')*'|dateserial\(\d+,\d+,\d+\)|-?\d+(?:\.\d+)?|True|False)");

// Never returns, so callers need no value after it; readSequence relies on this when neither
// joining word is found.
[[noreturn]] void refuseSql(const QString& why)
{
    throw QueryError(QStringLiteral("This SQL was not written by the query panel (%1), so it can "
                                    "only be shown and run as SQL.")
                         .arg(why));
}

// The position of `word` outside quotes, brackets and parentheses, from `from`; -1 when none.
qsizetype topLevel(const QString& text, const QString& word, qsizetype from = 0)
{
    int depth = 0;
    bool quoted = false;
    bool bracketed = false;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote needs no case of its own: the first ends the quoted stretch and the
            // second opens it again.
            quoted = c != QLatin1Char('\'');
            continue;
        }
        if (bracketed) {
            bracketed = c != QLatin1Char(']');
            continue;
        }
        if (c == QLatin1Char('\''))
            quoted = true;
        else if (c == QLatin1Char('['))
            bracketed = true;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && text.mid(i, word.size()) == word)
            return i;
    }
    return -1;
}

// The closing parenthesis that balances the text from `from` (which is inside one); -1 if none.
qsizetype closingParen(const QString& text, qsizetype from)
{
    // Starts at 0 although the text already lies inside a parenthesis, so the first closing one
    // met at 0 is the match: in "a (b) c)" the one at 4 only brings the depth back to 0, and 7 is
    // returned.
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            quoted = c != QLatin1Char('\'');
            continue;
        }
        if (c == QLatin1Char('\''))
            quoted = true;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && depth-- == 0)
            return i;
    }
    return -1;
}

struct ConditionMatch
{
    QueryNode node;
    qsizetype length = 0;
    // Characters that fell into value places; at equal length the match with fewer wins, because
    // its template accounts for more of the text.
    qsizetype valueLength = 0;
};

class SqlReader
{
public:
    SqlReader(const QueryModel& model) : m_model(model)
    {
        // Any alias.column reads as a field here; the ones the model lacks are refused after
        // the match. Virtual fields are spelled out.
        QStringList escaped{
            QStringLiteral(R"((?:[A-Za-z_]\w*|\[[^\]]+\])\.(?:\[[^\]]+\]|[A-Za-z_]\w*))")};
        // The map keeps a list per expression, in model order, because several fields may share
        // one. Virtual expressions go in front of the general form, because alternatives are tried
        // from left to right and alias.column could match just the start of one.
        for (const QueryField& field : m_model.fields) {
            const QString expr = fieldExpression(field);
            m_fieldsByExpr[expr] << &field;
            if (field.isVirtual())
                escaped.prepend(QRegularExpression::escape(expr));
        }
        m_fieldPattern = QLatin1String("(?<f>") + escaped.join(QLatin1Char('|')) + QLatin1Char(')');
    }

    QueryDefinition read(const QString& sql, bool nested)
    {
        QString text = sql.trimmed();
        if (text.endsWith(QLatin1Char(';')))
            text = text.chopped(1).trimmed();
        if (!text.startsWith(QLatin1String("SELECT ")))
            refuseSql(QStringLiteral("it does not begin with SELECT"));
        // Both searches pass over parentheses, so the FROM and WHERE of a subquery are not taken
        // for the outer ones.
        const qsizetype fromAt = topLevel(text, QStringLiteral(" FROM "));
        const qsizetype whereAt = topLevel(text, QStringLiteral(" WHERE "));
        const qsizetype selectEnd = fromAt >= 0 ? fromAt : whereAt >= 0 ? whereAt : text.size();
        QueryDefinition query;
        readSelect(text.mid(7, selectEnd - 7), nested, query);
        if (whereAt >= 0) {
            m_text = text.mid(whereAt + 7);
            m_at = 0;
            query.root = readSequence();
            // "NOT (a OR b)" alone is the whole condition negated, not a group inside it.
            if (query.root.items.size() == 1 && query.root.items.front().isGroup() &&
                (query.root.items.front().link == GroupLink::None ||
                 query.root.items.front().link == GroupLink::NotAll)) {
                // Copied first, because the node lives inside root.items, which the assignment
                // replaces.
                QueryNode only = query.root.items.front();
                query.root = only;
            }
            // The sequence stops at the end or at a ")", so text left over here starts with a
            // bracket that nothing opened.
            if (m_at != m_text.size())
                refuseSql(QStringLiteral("its conditions end early"));
        }
        numberRows(query.root);
        // Comparing the whole text also covers joins, table order and spacing, which were not
        // read. A top-level SELECT without conditions is refused here too, since writeQuery leaves
        // its sql empty.
        if (writeQuery(m_model, query, nested).sql != text)
            refuseSql(QStringLiteral("its tables or conditions are not those it would write"));
        return query;
    }

private:
    void readSelect(const QString& list, bool nested, QueryDefinition& query)
    {
        if (list == QLatin1String("*")) {
            query.allFields = true;
            return;
        }
        // The bound is <= so that an empty list still gives one empty item, which is then refused.
        // After the last item start is 2 past the size and the loop ends.
        for (qsizetype start = 0; start <= list.size();) {
            qsizetype end = topLevel(list, QStringLiteral(", "), start);
            if (end < 0)
                end = list.size();
            const QString item = list.mid(start, end - start);
            QString expr = item;
            QString caption;
            const qsizetype as = item.lastIndexOf(QLatin1String(" AS ["));
            if (!nested) {
                if (as < 0 || !item.endsWith(QLatin1Char(']')))
                    refuseSql(QStringLiteral("a result field has no caption"));
                expr = item.left(as);
                // For "m.[DOB] AS [Born]" as is 7 and the size 17, so 17 - 7 - 6 = 4 characters
                // are taken from 12 on: "Born", without its brackets.
                caption = item.mid(as + 5, item.size() - as - 6);
            }
            const QueryField* field = fieldFor(expr, caption);
            // A caption equal to the display name is stored empty, which the writer turns into the
            // display name again.
            query.results.push_back(
                QueryResultField{field->id, caption == field->displayName ? QString() : caption});
            start = end + 2;
        }
    }

    const QueryField* fieldFor(const QString& expr, const QString& caption) const
    {
        const QList<const QueryField*> fields = m_fieldsByExpr.value(expr);
        if (fields.isEmpty())
            refuseSql(QStringLiteral("\"%1\" is no field of the query model").arg(expr));
        // The caption tells fields with the same expression apart; failing that, one with uir set
        // is preferred, then the first in model order. Fields of a subquery arrive with an empty
        // caption.
        for (const QueryField* field : fields) {
            if (field->displayName == caption)
                return field;
        }
        for (const QueryField* field : fields) {
            if (field->uir)
                return field;
        }
        return fields.first();
    }

    QueryNode readSequence()
    {
        QueryNode group{QueryNode::Kind::Group};
        // Unset until the first joining word; later ones must equal it, because a group has a
        // single link. A lone item leaves it unset and the group becomes All.
        std::optional<GroupLink> link;
        while (true) {
            group.items.push_back(readItem());
            // The ")" stays in place for readItem, which opened the bracket and checks for it.
            if (m_at >= m_text.size() || m_text[m_at] == QLatin1Char(')'))
                break;
            GroupLink next;
            if (m_text.mid(m_at, 5) == QLatin1String(" AND ")) {
                next = GroupLink::All;
                m_at += 5;
            } else if (m_text.mid(m_at, 4) == QLatin1String(" OR ")) {
                next = GroupLink::Any;
                m_at += 4;
            } else {
                refuseSql(QStringLiteral("\"%1\" joins no conditions").arg(m_text.mid(m_at, 20)));
            }
            if (link && *link != next)
                refuseSql(QStringLiteral("AND and OR stand in one group without brackets"));
            link = next;
        }
        group.link = link.value_or(GroupLink::All);
        return group;
    }

    QueryNode readItem()
    {
        // Conditions are tried first, since an operator's template may itself begin with a bracket
        // or NOT. Only when none fits is the bracket read as a group.
        if (std::optional<ConditionMatch> match = readCondition()) {
            m_at += match->length;
            return match->node;
        }
        const bool negated = m_text.mid(m_at, 5) == QLatin1String("NOT (");
        if (!negated && m_text.mid(m_at, 1) != QLatin1String("("))
            refuseSql(QStringLiteral("\"%1\" is no condition of the query model")
                          .arg(m_text.mid(m_at, 40)));
        m_at += negated ? 5 : 1;
        const NestingDepth level(m_depth, MaxConditionNesting, [] {
            refuseSql(QStringLiteral("its conditions are nested more than %1 deep")
                          .arg(MaxConditionNesting));
        });
        QueryNode group = readSequence();
        if (m_text.mid(m_at, 1) != QLatin1String(")"))
            refuseSql(QStringLiteral("a bracket is not closed"));
        ++m_at;
        // Inside NOT the writer joins a None group with OR and a NotAll group with AND, so "NOT (a
        // AND b)" becomes NotAll and "NOT (a OR b)" None. With one item both are written alike,
        // and None is taken.
        if (negated)
            group.link = group.link == GroupLink::All && group.items.size() > 1 ? GroupLink::NotAll
                                                                                : GroupLink::None;
        return group;
    }

    std::optional<ConditionMatch> readCondition()
    {
        std::optional<ConditionMatch> best;
        for (const QueryOperator& op : m_model.operators) {
            std::optional<ConditionMatch> match = matchOperator(op);
            if (!match)
                continue;
            const qsizetype end = m_at + match->length;
            const QString rest = m_text.mid(end, 5);
            // A match counts only when a join, a closing bracket or the end follows; otherwise
            // "m.a = 5" would be accepted out of "m.a = 5 + 1".
            const bool boundary = end == m_text.size() || rest.startsWith(QLatin1Char(')')) ||
                                  rest == QLatin1String(" AND ") ||
                                  rest.startsWith(QLatin1String(" OR "));
            if (!boundary)
                continue;
            // The longest match wins: in "m.a < 1 OR m.a > 9" a template "@f < @1" fits up to the
            // OR, but "@f < @1 OR @f > @2" takes it all. At equal length, for "m.a like '*ab*'",
            // like '@1*' captures "*ab" and like '*@1*' only "ab", so the second wins. A full tie
            // keeps the earlier operator.
            if (!best || match->length > best->length ||
                (match->length == best->length && match->valueLength < best->valueLength))
                best = match;
        }
        return best;
    }

    std::optional<ConditionMatch> matchOperator(const QueryOperator& op)
    {
        const QString& t = op.sqlName;
        const bool subquery = op.valueKind == QLatin1String("vkSubQuery");
        // For a subquery only the template up to @1 becomes a pattern; closingParen then finds
        // where the nested SELECT ends.
        const qsizetype cut = subquery ? t.indexOf(QLatin1String("@1")) : t.size();
        // Compiled once per operator, as the operators are tried again at each condition. The \A
        // ties the match to the current position.
        auto known = m_patterns.find(op.name);
        if (known == m_patterns.end())
            known = m_patterns.insert(op.name, QRegularExpression(QLatin1String("\\A(?:") +
                                                                  templatePattern(t.left(cut), op) +
                                                                  QLatin1Char(')')));
        const QRegularExpressionMatch m = known->match(m_text.mid(m_at));
        if (!m.hasMatch())
            return std::nullopt;
        ConditionMatch match;
        match.node.op = op.name;
        match.length = m.capturedLength(0);
        const QList<const QueryField*> fields =
            m_fieldsByExpr.value(m.captured(QStringLiteral("f")));
        const QueryField* field = nullptr;
        // Takes the first field with this expression that allows the operator; if none does, the
        // operator does not match.
        for (const QueryField* candidate : fields) {
            if (!field && candidate->operators.contains(op.name))
                field = candidate;
        }
        if (!field)
            return std::nullopt;
        match.node.fieldId = field->id;
        if (subquery) {
            // The tail is the template after @1 and must begin at the balancing bracket. With "@f
            // IN (@1)" on "m.id IN (" from 0, inner is 9; a SELECT of 20 characters puts close at
            // 29, and the length becomes 29 + 1 - 0 = 30.
            const QString tail = t.mid(cut + 2);
            const qsizetype inner = m_at + match.length;
            const qsizetype close = closingParen(m_text, inner);
            if (close < 0 || m_text.mid(close, tail.size()) != tail)
                return std::nullopt;
            SqlReader nested(m_model);
            // The nested reader goes on from this depth, so brackets and subqueries count against
            // one limit.
            nested.m_depth = m_depth + 1;
            if (nested.m_depth > MaxConditionNesting)
                refuseSql(QStringLiteral("its subqueries are nested more than %1 deep")
                              .arg(MaxConditionNesting));
            match.node.subQuery = std::make_shared<QueryDefinition>(
                nested.read(m_text.mid(inner, close - inner), true));
            match.length = close + tail.size() - m_at;
            return match;
        }
        // This order puts the first value ahead of the second, whichever form each has. A null
        // capture means the pattern has no such group.
        for (const char* name : {"v1", "t1", "l1", "v2", "t2"}) {
            const QString captured = m.captured(QLatin1String(name));
            if (captured.isNull())
                continue;
            match.valueLength += captured.size();
            if (name[0] == 'l') {
                // Literals are matched whole rather than split at commas, so 1,'a,b' gives two
                // values.
                static const QRegularExpression item(SqlLiteralPattern);
                for (auto it = item.globalMatch(captured); it.hasNext();)
                    match.node.values << valueOfLiteral(it.next().captured(0));
            } else if (name[0] == 't') {
                // Text within the template's own quotes is no full literal, so its doubled quotes
                // are undone here.
                const QString text =
                    QString(captured).replace(QStringLiteral("''"), QStringLiteral("'"));
                match.node.values << (t.contains(QLatin1String("like"), Qt::CaseInsensitive)
                                          ? likeTextValue(text)
                                          : text);
            } else {
                match.node.values << valueOfLiteral(captured);
            }
        }
        // The SQL holds no captions, so the values serve as captions too.
        match.node.captions = match.node.values;
        return match;
    }

    // The template as a pattern: @f any field, '@1' a literal, @1 inside quotes text, a bare @1
    // of a list operator a list of literals.
    QString templatePattern(const QString& t, const QueryOperator& op) const
    {
        QString pattern;
        bool inQuote = false;
        bool fieldNamed = false;
        for (qsizetype i = 0; i < t.size();) {
            if (t.mid(i, 2) == QLatin1String("@f")) {
                // The field once, then the same text again wherever the template repeats it.
                pattern += fieldNamed ? QStringLiteral("\\k<f>") : m_fieldPattern;
                fieldNamed = true;
                i += 2;
                continue;
            }
            if (t[i] == QLatin1Char('@') && i + 1 < t.size() &&
                (t[i + 1] == QLatin1Char('1') || t[i + 1] == QLatin1Char('2'))) {
                const QString n(t[i + 1]);
                // A place that fills the quotes entirely stands for a literal, which brings its
                // own quotes or none. The template's opening quote is therefore chopped off and
                // the closing one stepped over, so "@f = '@1'" reads both m.a = 5 and m.a = 'x'.
                const bool slot =
                    inQuote && pattern.endsWith(QLatin1Char('\'')) && t.mid(i + 2, 1) == "'";
                if (slot) {
                    pattern.chop(1);
                    inQuote = false;
                    ++i;
                }
                if (op.valueKind == QLatin1String("vkList"))
                    pattern += QStringLiteral("(?<l1>(?:%1)(?:,(?:%1))*)").arg(SqlLiteralPattern);
                else if (inQuote && !slot)
                    pattern += QStringLiteral("(?<t%1>(?:[^']|'')*?)").arg(n);
                else
                    pattern += QStringLiteral("(?<v%1>%2)").arg(n, SqlLiteralPattern);
                i += 2;
                continue;
            }
            if (t[i] == QLatin1Char('\''))
                inQuote = !inQuote;
            // A quote is no pattern character, and the slot above looks for it as written.
            pattern += t[i] == QLatin1Char('\'') ? QString(t[i])
                                                 : QRegularExpression::escape(QString(t[i]));
            ++i;
        }
        return pattern;
    }

    void numberRows(QueryNode& node)
    {
        // Parents come before their items: for a, (b, c), d the root is 0, a 1, the group 2, b 3,
        // c 4 and d 5. A subquery is numbered from 0 by its own reader.
        node.rowId = m_nextRow++;
        for (QueryNode& item : node.items)
            numberRows(item);
    }

    // Must outlive the reader, as the map below points into its fields.
    const QueryModel& m_model;
    QHash<QString, QList<const QueryField*>> m_fieldsByExpr;
    QString m_fieldPattern;
    QHash<QString, QRegularExpression> m_patterns; // by operator
    QString m_text;
    qsizetype m_at = 0;
    int m_nextRow = 0;
    int m_depth = 0;
};

} // namespace

QueryDefinition readQuerySql(const QueryModel& model, const QString& sql)
{
    // Each text needs a new reader, because m_nextRow is never set back.
    return SqlReader(model).read(sql, false);
}

} // namespace QueryPanel
