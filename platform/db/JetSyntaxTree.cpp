/*
 * Nests a flat token list by its parentheses and writes such nodes back out as SQL text. buildTree
 * collects one node list per level, so code working on a level meets a subquery or an argument
 * list as a single group node. serialize walks the nodes recursively and restores both parentheses
 * of each group.
 */
#include "platform/db/JetSyntaxTree.h"

#include "platform/db/DbError.h"

namespace Db::Jet {
namespace {

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

class Writer
{
public:
    void put(const QString& text, bool space)
    {
        if (text.isEmpty())
            return;
        // A space is added on request or where two texts would fuse: x followed by 'a' gives x
        // 'a', while jetparam followed by ( stays closed up.
        if (!m_out.isEmpty() && (space || mustSeparate(m_out.back(), text.front())))
            m_out += QLatin1Char(' ');
        m_out += text;
    }

    void nodes(const Nodes& list, size_t begin, size_t end)
    {
        // Stopping at the list size lets serialize pass its default end, size_t(-1), for the whole
        // list.
        for (size_t i = begin; i < end && i < list.size(); ++i) {
            const Node& n = list[i];
            put(n.tok.text, n.tok.spaceBefore);
            // The put above has already written the '(', which is the group's own token.
            if (n.group) {
                nodes(n.kids, 0, n.kids.size());
                put(QStringLiteral(")"), n.closeSpace);
            }
        }
    }

    QString result() const { return m_out; }

private:
    // Keeps words apart, and keeps "- -" and "/ *" from becoming SQLite comments.
    static bool mustSeparate(QChar last, QChar next)
    {
        if (isIdentChar(last) && isIdentChar(next))
            return true;
        if (isIdentChar(last) && next == QLatin1Char('\''))
            return true; // x'..' would be a blob
        if (last == QLatin1Char('-') && next == QLatin1Char('-'))
            return true;
        return last == QLatin1Char('/') && next == QLatin1Char('*');
    }

    QString m_out;
};

} // namespace

Node Node::word(const QString& text, bool space)
{
    return of(generated(Token::word(text, space)));
}

Node Node::op(const QString& text, bool space)
{
    return of(generated(Token::op(text, space)));
}

Node Node::name(const QString& name, bool space)
{
    return of(generated(Token::name(name, space)));
}

Node Node::parens(Nodes kids, bool space)
{
    Node n = op(QStringLiteral("("), space);
    n.group = true;
    n.kids = std::move(kids);
    return n;
}

Nodes buildTree(const QList<Token>& tokens, const QString& sql)
{
    // stack holds one list more than opens: the bottom one is the statement's top level, and each
    // open '(' adds another. In a ( b ) c, b lands in the second list, which becomes the kids of a
    // group between a and c.
    std::vector<Nodes> stack(1);
    std::vector<Token> opens;
    for (const Token& t : tokens) {
        if (t.isOp(u"(")) {
            // Tested before the push, so 100 levels pass and the 101st raises.
            if (int(opens.size()) >= MaxParenthesesNesting)
                throw DbError(QStringLiteral("The statement's parentheses are nested too deeply "
                                             "(more than %1 levels)")
                                  .arg(MaxParenthesesNesting),
                              1, sql);
            opens.push_back(t);
            stack.emplace_back();
        } else if (t.isOp(u")")) {
            if (opens.empty())
                throw DbError(QStringLiteral("Syntax error: a ')' has no '('"), 1, sql);
            Node g = Node::of(opens.back());
            g.group = true;
            g.kids = std::move(stack.back());
            g.closeSpace = t.spaceBefore;
            opens.pop_back();
            stack.pop_back();
            stack.back().push_back(std::move(g));
        } else {
            stack.back().push_back(Node::of(t));
        }
    }
    if (!opens.empty())
        throw DbError(QStringLiteral("Syntax error: a '(' is not closed"), 1, sql);
    return std::move(stack.front());
}

void notSupported(const QString& construct, const QString& sql)
{
    throw DbError(QStringLiteral("Jet construct not supported: %1").arg(construct), 1, sql);
}

QString serialize(const Nodes& nodes, size_t begin, size_t end)
{
    Writer w;
    w.nodes(nodes, begin, end);
    return w.result();
}

} // namespace Db::Jet
