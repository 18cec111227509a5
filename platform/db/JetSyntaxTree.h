// Jet SQL tokens nested by parentheses, which is all the structure the rewriter needs: each
// level is a list of nodes, and a node is a token or a parenthesised group of nodes.
#pragma once

#include "platform/db/JetTokenizer.h"

#include <vector>

namespace Db::Jet {

struct Node;
using Nodes = std::vector<Node>;

struct Node
{
    Token tok;          // the token; for a group, its '('
    bool group = false; // ( kids )
    Nodes kids;
    bool closeSpace = false; // whitespace before the ')'

    bool isWord(QStringView word) const { return !group && tok.isWord(word); }
    bool isOp(QStringView op) const { return !group && tok.isOp(op); }
    bool isNameLike() const { return !group && tok.isNameLike(); }
    bool isType(Token::Type type) const { return !group && tok.type == type; }
    bool startsWithWord(QStringView word) const
    {
        return group && !kids.empty() && kids.front().isWord(word);
    }
    bool spaceBefore() const { return tok.spaceBefore; }
    void setSpaceBefore(bool space) { tok.spaceBefore = space; }

    static Node of(const Token& token) { return Node{token, false, {}, false}; }
    // A generated word, operator or [name].
    static Node word(const QString& text, bool space);
    static Node op(const QString& text, bool space);
    static Node name(const QString& name, bool space);
    // A generated "( kids )".
    static Node parens(Nodes kids, bool space);
};

// The rewriter walks the groups recursively; deeper statements are refused.
inline constexpr int MaxParenthesesNesting = 100;

// Raises DbError when the parentheses do not balance or nest too deeply.
Nodes buildTree(const QList<Token>& tokens, const QString& sql);

// Raises DbError "Jet construct not supported: <construct>".
[[noreturn]] void notSupported(const QString& construct, const QString& sql);

// SQLite text of the nodes [begin, end); a space wherever the input had whitespace or the
// rewriter asked for one, and wherever two tokens would otherwise run together.
QString serialize(const Nodes& nodes, size_t begin = 0, size_t end = size_t(-1));

} // namespace Db::Jet
