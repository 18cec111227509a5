/*
 * Rewrites the nested token tree of a query in place, in three passes that a caller runs
 * separately. Each pass descends into a group before it works on the level holding that group, so
 * a group moved into a new node has already been rewritten inside. Nodes are moved rather than
 * copied, and loops that insert or erase nodes also move their index past the new ones, so that
 * they are not processed again.
 */
#include "platform/db/JetExpressionRewrites.h"

#include "platform/db/DbError.h"

#include <QSet>
#include <optional>

namespace Db::Jet {
namespace {

// No real index can reach this value, so it marks a level without a SET clause.
constexpr size_t kNoSetClause = size_t(-1);

// Where an operand of & ends: arithmetic binds tighter than &, and & tighter than these.
bool endsConcatOperand(const Node& n)
{
    static const QSet<QString> ops = {
        QStringLiteral(","),  QStringLiteral(";"),  QStringLiteral("="),
        QStringLiteral("<>"), QStringLiteral("<"),  QStringLiteral(">"),
        QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("!="),
    };
    static const QSet<QString> words = {
        QStringLiteral("like"),    QStringLiteral("is"),     QStringLiteral("in"),
        QStringLiteral("between"), QStringLiteral("not"),    QStringLiteral("and"),
        QStringLiteral("or"),      QStringLiteral("select"), QStringLiteral("distinct"),
        QStringLiteral("all"),     QStringLiteral("from"),   QStringLiteral("where"),
        QStringLiteral("group"),   QStringLiteral("order"),  QStringLiteral("by"),
        QStringLiteral("having"),  QStringLiteral("as"),     QStringLiteral("on"),
        QStringLiteral("set"),     QStringLiteral("values"), QStringLiteral("into"),
        QStringLiteral("union"),   QStringLiteral("asc"),    QStringLiteral("desc"),
        QStringLiteral("join"),    QStringLiteral("inner"),  QStringLiteral("left"),
        QStringLiteral("right"),   QStringLiteral("outer"),  QStringLiteral("full"),
        QStringLiteral("limit"),   QStringLiteral("exists"), QStringLiteral("insert"),
        QStringLiteral("update"),  QStringLiteral("delete"), QStringLiteral("collate"),
    };
    // A parenthesised group is part of an operand whatever it contains; its inside was handled
    // when the pass descended into it.
    if (n.group)
        return false;
    if (n.tok.type == Token::Type::Op)
        return ops.contains(n.tok.text);
    return n.tok.type == Token::Type::Word && words.contains(n.tok.value.toLower());
}

// Counts the comparison operators and LIKE. "=" is included although it may be an assignment;
// rewriteCollation sorts that out by position.
bool isComparison(const Node& n)
{
    if (n.group)
        return false;
    if (n.tok.type == Token::Type::Op) {
        const QString& t = n.tok.text;
        return t == QLatin1String("=") || t == QLatin1String("<>") || t == QLatin1String("<") ||
               t == QLatin1String(">") || t == QLatin1String("<=") || t == QLatin1String(">=") ||
               t == QLatin1String("!=");
    }
    return n.isWord(u"like");
}

bool endsSortClause(const Node& n)
{
    return n.isWord(u"having") || n.isWord(u"order") || n.isWord(u"group") || n.isWord(u"union") ||
           n.isWord(u"limit") || n.isWord(u"where") || n.isOp(u";");
}

// Digits only: 2 qualifies, 1.5 does not.
bool isIntegerLiteral(const Node& n)
{
    if (!n.isType(Token::Type::Number) || n.tok.text.isEmpty())
        return false;
    for (QChar c : n.tok.text) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

// Turns one sort term into (term) COLLATE NOCASE, with its direction put back last. An empty term,
// as a stray comma leaves, is returned unchanged so that front() and back() below have a node to
// work on.
Nodes collateTerm(Nodes term)
{
    if (term.empty())
        return term;
    std::optional<Node> direction;
    // The size test keeps a lone "desc" as the term itself. In "ORDER BY desc desc" the last word
    // becomes the direction and the first is left to be treated as a column name.
    if (term.size() > 1 && (term.back().isWord(u"asc") || term.back().isWord(u"desc"))) {
        direction = std::move(term.back());
        term.pop_back();
    }
    Nodes out;
    if (term.size() == 1 && isIntegerLiteral(term.front())) {
        out = std::move(term); // a column number, not a value
    } else {
        if (term.size() == 1 && (term.front().isWord(u"asc") || term.front().isWord(u"desc"))) {
            // ORDER BY desc sorts by a column named desc.
            term.front() = Node::name(term.front().tok.value, term.front().spaceBefore());
        }
        // The space in front of the term moves out to the new parenthesis: " name" becomes "
        // (name)", not "( name)".
        const bool space = term.front().spaceBefore();
        term.front().setSpaceBefore(false);
        out.push_back(Node::parens(std::move(term), space));
        out.push_back(Node::word(QStringLiteral("COLLATE"), true));
        out.push_back(Node::word(QStringLiteral("NOCASE"), true));
    }
    if (direction)
        out.push_back(std::move(*direction));
    return out;
}

// The terms of an ORDER BY or GROUP BY clause in [begin, end), each with NOCASE.
Nodes collateTerms(Nodes& level, size_t begin, size_t end)
{
    Nodes out;
    Nodes term;
    // The loop runs one step past the last node so that the final term, which no comma follows, is
    // flushed by the same branch. The i == end test must come first, since level[end] may not
    // exist.
    for (size_t i = begin; i <= end; ++i) {
        if (i == end || level[i].isOp(u",")) {
            for (Node& n : collateTerm(std::move(term)))
                out.push_back(std::move(n));
            term.clear();
            if (i < end)
                out.push_back(std::move(level[i]));
            continue;
        }
        term.push_back(std::move(level[i]));
    }
    return out;
}

} // namespace

void rewriteIsNull(Nodes& level)
{
    for (Node& n : level) {
        if (n.group)
            rewriteIsNull(n.kids);
    }
    for (size_t i = 0; i + 1 < level.size(); ++i) {
        if (!level[i].isWord(u"isnull") || level[i].tok.generated || !level[i + 1].group)
            continue;
        // The argument keeps its own parentheses, so IsNull(a or b) becomes ((a or b) IS NULL) and
        // IS applies to the whole argument.
        Node argument = std::move(level[i + 1]);
        argument.setSpaceBefore(false);
        Nodes test;
        test.push_back(std::move(argument));
        test.push_back(Node::word(QStringLiteral("IS"), true));
        test.push_back(Node::word(QStringLiteral("NULL"), true));
        // The name's slot takes the finished test, and the old argument group after it, now moved
        // from, is erased. The level is one node shorter, so the loop goes on at the right place.
        level[i] = Node::parens(std::move(test), level[i].spaceBefore());
        level.erase(level.begin() + long(i) + 1);
    }
}

void rewriteConcat(Nodes& level, const QString& sql)
{
    for (Node& n : level) {
        if (n.group)
            rewriteConcat(n.kids, sql);
    }
    size_t i = 0;
    while (i < level.size()) {
        if (endsConcatOperand(level[i])) {
            ++i;
            continue;
        }
        // Finds the longest run without a separator; it is one chain if an & stands in it. In "a +
        // 1 & b = c" the run is "a + 1 & b", which gives jetcat(a + 1, b) = c.
        size_t end = i;
        bool hasConcat = false;
        while (end < level.size() && !endsConcatOperand(level[end])) {
            hasConcat = hasConcat || level[end].isOp(u"&");
            ++end;
        }
        if (!hasConcat) {
            i = end;
            continue;
        }
        // Starts with one empty operand and opens another at each &, so an & at either end of the
        // run, or two in a row, leaves an empty operand for the check below to report.
        std::vector<Nodes> operands(1);
        for (size_t k = i; k < end; ++k) {
            if (level[k].isOp(u"&"))
                operands.emplace_back();
            else
                operands.back().push_back(std::move(level[k]));
        }
        for (const Nodes& operand : operands) {
            if (operand.empty())
                throw DbError(
                    QStringLiteral(
                        "Syntax error: a '&' in the query has nothing to join on one side."),
                    1, sql);
        }
        // The space before the first operand goes to the jetcat word, so that the call stays apart
        // from the token before it.
        const bool space = operands.front().front().spaceBefore();
        Nodes args;
        for (size_t k = 0; k < operands.size(); ++k) {
            if (k > 0)
                args.push_back(Node::op(QStringLiteral(","), false));
            operands[k].front().setSpaceBefore(k > 0);
            for (Node& n : operands[k])
                args.push_back(std::move(n));
        }
        // The run is replaced by two nodes. Both are inserted at i, so the argument group goes in
        // first and the function name then lands in front of it; the index steps over the pair.
        level.erase(level.begin() + long(i), level.begin() + long(end));
        level.insert(level.begin() + long(i), Node::parens(std::move(args), false));
        level.insert(level.begin() + long(i), Node::word(QStringLiteral("jetcat"), space));
        i += 2;
    }
}

void rewriteCollation(Nodes& level, bool assignments)
{
    for (Node& n : level) {
        if (n.group)
            rewriteCollation(n.kids, false);
    }
    // The SET clause runs from the first SET to the WHERE after it, or to the end of the level
    // when there is none. Groups below are visited with assignments off, so an "=" inside them
    // counts as a comparison.
    size_t setBegin = kNoSetClause;
    size_t setEnd = level.size();
    if (assignments) {
        for (size_t i = 0; i < level.size(); ++i) {
            if (setBegin == kNoSetClause && level[i].isWord(u"set"))
                setBegin = i;
            else if (setBegin != kNoSetClause && level[i].isWord(u"where")) {
                setEnd = i;
                break;
            }
        }
    }
    // Tells whether the node at j compares. In an UPDATE, the "=" of SET name = 'x' assigns, so
    // the text there gets no collation; other operators in the clause still count.
    auto comparesAt = [&](size_t j) {
        if (j >= level.size() || !isComparison(level[j]))
            return false;
        return !(setBegin != kNoSetClause && j > setBegin && j < setEnd && level[j].isOp(u"="));
    };
    for (size_t i = 0; i < level.size(); ++i) {
        if (!level[i].isType(Token::Type::String) || level[i].tok.generated)
            continue;
        // The literal may stand on either side, as in name = 'x' or 'x' = name. The i > 0 test
        // keeps the unsigned index from wrapping round.
        if (!comparesAt(i + 1) && !(i > 0 && comparesAt(i - 1)))
            continue;
        level.insert(level.begin() + long(i) + 1, Node::word(QStringLiteral("COLLATE"), true));
        level.insert(level.begin() + long(i) + 2, Node::word(QStringLiteral("NOCASE"), true));
        i += 2;
    }

    for (size_t i = 0; i + 1 < level.size(); ++i) {
        const bool sortClause = (level[i].isWord(u"order") || level[i].isWord(u"group")) &&
                                !level[i].tok.generated && level[i + 1].isWord(u"by");
        if (!sortClause)
            continue;
        // The terms start after the two words ORDER BY or GROUP BY and run to the next clause
        // word, a semicolon or the end of the level.
        const size_t begin = i + 2;
        size_t end = begin;
        while (end < level.size() && !endsSortClause(level[end]))
            ++end;
        Nodes terms = collateTerms(level, begin, end);
        level.erase(level.begin() + long(begin), level.begin() + long(end));
        level.insert(level.begin() + long(begin), std::make_move_iterator(terms.begin()),
                     std::make_move_iterator(terms.end()));
        // With the loop's own increment this goes on at the first node after the rewritten clause.
        // An empty clause is fine too, since begin is at least 2.
        i = begin + terms.size() - 1;
    }
}

} // namespace Db::Jet
