/*
 * Adapts the token list of a Jet statement to SQLite one token at a time, looking only at direct
 * neighbours. stripStatementFrame comes first: it cuts the list down to a single statement and
 * yields the declared parameter names, which rewriteTokens then needs to tell a parameter from a
 * column. rewriteTokens builds a second list, joins three-part names in it and finally replaces
 * the caller's list. Constructs without a translation raise an error that carries the statement
 * text.
 */
#include "platform/db/JetTokenRewrites.h"

#include "platform/db/DbError.h"
#include "platform/db/JetSyntaxTree.h"

#include <sqlite3.h>

namespace Db::Jet {
namespace {

bool isOp(const QList<Token>& tokens, qsizetype i, QStringView op)
{
    return i >= 0 && i < tokens.size() && tokens[i].isOp(op);
}

// Jet operators with no SQLite counterpart; rejected rather than guessed.
QString unsupportedOperatorWord(const QString& lower)
{
    if (lower == QLatin1String("mod"))
        return QStringLiteral("Mod");
    if (lower == QLatin1String("xor"))
        return QStringLiteral("Xor");
    if (lower == QLatin1String("eqv"))
        return QStringLiteral("Eqv");
    if (lower == QLatin1String("imp"))
        return QStringLiteral("Imp");
    if (lower == QLatin1String("transform") || lower == QLatin1String("pivot"))
        return lower.toUpper();
    return {};
}

// Turns [Start Date] into jetparam('Start Date'). The name travels as a string token, so a quote
// inside it is escaped, and the first token takes over the original spacing.
void appendParameter(QList<Token>& out, const Token& t)
{
    out.append(generated(Token::word(QStringLiteral("jetparam"), t.spaceBefore)));
    out.append(generated(Token::op(QStringLiteral("("))));
    out.append(generated(Token::string(t.value)));
    out.append(generated(Token::op(QStringLiteral(")"))));
}

} // namespace

// The set is built once and held in lower case, so a word with capitals is never found; callers
// lower-case it first.
bool isSqliteKeyword(const QString& lowerWord)
{
    static const QSet<QString> keywords = [] {
        QSet<QString> set;
        const int count = sqlite3_keyword_count();
        for (int i = 0; i < count; ++i) {
            const char* name = nullptr;
            int length = 0;
            if (sqlite3_keyword_name(i, &name, &length) == SQLITE_OK)
                set.insert(QString::fromUtf8(name, length).toLower());
        }
        return set;
    }();
    return keywords.contains(lowerWord);
}

bool isJetKeyword(const QString& lowerWord)
{
    static const QSet<QString> keywords = {
        QStringLiteral("select"),    QStringLiteral("from"),     QStringLiteral("where"),
        QStringLiteral("and"),       QStringLiteral("or"),       QStringLiteral("not"),
        QStringLiteral("is"),        QStringLiteral("null"),     QStringLiteral("like"),
        QStringLiteral("in"),        QStringLiteral("between"),  QStringLiteral("as"),
        QStringLiteral("on"),        QStringLiteral("join"),     QStringLiteral("inner"),
        QStringLiteral("left"),      QStringLiteral("right"),    QStringLiteral("outer"),
        QStringLiteral("full"),      QStringLiteral("group"),    QStringLiteral("by"),
        QStringLiteral("order"),     QStringLiteral("having"),   QStringLiteral("union"),
        QStringLiteral("all"),       QStringLiteral("distinct"), QStringLiteral("distinctrow"),
        QStringLiteral("top"),       QStringLiteral("percent"),  QStringLiteral("insert"),
        QStringLiteral("into"),      QStringLiteral("values"),   QStringLiteral("update"),
        QStringLiteral("set"),       QStringLiteral("delete"),   QStringLiteral("asc"),
        QStringLiteral("desc"),      QStringLiteral("exists"),   QStringLiteral("parameters"),
        QStringLiteral("transform"), QStringLiteral("pivot"),    QStringLiteral("mod"),
        QStringLiteral("xor"),       QStringLiteral("eqv"),      QStringLiteral("imp"),
    };
    return keywords.contains(lowerWord);
}

// Trailing semicolons go first, so a PARAMETERS clause with no statement after it has lost its own
// ';' by the time it is searched for, and raises the syntax error.
QSet<QString> stripStatementFrame(QList<Token>& tokens, const QString& sql)
{
    while (!tokens.isEmpty() && tokens.last().isOp(u";"))
        tokens.removeLast();
    QSet<QString> names;
    if (!tokens.isEmpty() && tokens.first().isWord(u"parameters")) {
        qsizetype end = 1;
        while (end < tokens.size() && !tokens[end].isOp(u";"))
            ++end;
        if (end == tokens.size())
            throw DbError(QStringLiteral("Syntax error in PARAMETERS declaration."), 1, sql);
        // The first name after the start or after a top-level comma is the parameter; the type
        // words behind it are skipped. The depth count keeps a comma inside a type's parentheses
        // from starting a new entry. PARAMETERS [Start] DateTime, n Text(10); yields start and n.
        bool expectName = true;
        int depth = 0;
        for (qsizetype i = 1; i < end; ++i) {
            const Token& t = tokens[i];
            if (t.isOp(u"("))
                ++depth;
            else if (t.isOp(u")"))
                --depth;
            else if (depth == 0 && t.isOp(u","))
                expectName = true;
            else if (expectName && t.isNameLike()) {
                names.insert(t.value.toLower());
                expectName = false;
            }
        }
        // Removes the clause together with its closing ';', which would otherwise count as a
        // second statement below.
        tokens.remove(0, end + 1);
        if (!tokens.isEmpty())
            tokens.first().spaceBefore = false;
    }
    for (const Token& t : tokens) {
        if (t.isOp(u";"))
            notSupported(QStringLiteral("several statements"), sql);
    }
    return names;
}

void rewriteTokens(QList<Token>& tokens, const QSet<QString>& parameterNames, const QString& sql)
{
    QList<Token> out;
    out.reserve(tokens.size());
    bool spaceNext = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        Token t = tokens[i];
        // Set by the '/' rewrite, so that the divisor is spaced like the generated operator before
        // it.
        if (spaceNext) {
            t.spaceBefore = true;
            spaceNext = false;
        }
        // Neighbours are read from the input list, not from out, so earlier replacements cannot
        // disturb these tests. A part of a dotted name, a function name and an alias after AS must
        // not be taken for a parameter or a Yes/No constant.
        const bool touchesDot = isOp(tokens, i - 1, u".") || isOp(tokens, i + 1, u".");
        const bool call = isOp(tokens, i + 1, u"(");

        if (t.type == Token::Type::Op) {
            if (t.text == QLatin1String("\\") || t.text == QLatin1String("^"))
                notSupported(t.text, sql);
            // SQLite divides two integers as integers. With the factor, 7 / 2 becomes 7 * 1.0 / 2;
            // both operators rank equally and group from the left, so the result is 3.5 and not 3.
            if (t.text == QLatin1String("/")) {
                // '/' always divides as floating point.
                out.append(generated(Token::op(QStringLiteral("*"), true)));
                out.append(generated(Token::number(QStringLiteral("1.0"), true)));
                out.append(generated(Token::op(QStringLiteral("/"), true)));
                spaceNext = true;
                continue;
            }
            out.append(t);
            continue;
        }
        const bool afterAs = i > 0 && tokens[i - 1].isWord(u"as");
        if (t.type == Token::Type::Name) {
            if (!touchesDot && !call && !afterAs && parameterNames.contains(t.value.toLower()))
                appendParameter(out, t);
            else
                out.append(t);
            continue;
        }
        if (t.type != Token::Type::Word) {
            out.append(t);
            continue;
        }

        const QString lower = t.value.toLower();
        // @@identity in any letter case becomes last_insert_rowid(); other @@ words raise.
        if (lower.startsWith(QLatin1String("@@"))) {
            if (lower != QLatin1String("@@identity"))
                notSupported(t.value, sql);
            out.append(generated(Token::word(QStringLiteral("last_insert_rowid"), t.spaceBefore)));
            out.append(generated(Token::op(QStringLiteral("("))));
            out.append(generated(Token::op(QStringLiteral(")"))));
            continue;
        }
        // Tested before the keyword and constant rules, so a declared parameter named index is
        // still read through jetparam.
        if (!touchesDot && !call && !afterAs && parameterNames.contains(lower)) {
            appendParameter(out, t);
            continue;
        }
        // Bracketing both sides of a dot lets a keyword serve as a table or column name:
        // Orders.Index becomes [Orders].[Index].
        if (touchesDot) {
            out.append(Token::name(t.value, t.spaceBefore));
            continue;
        }
        // Only bare words get here. A column written as [Mod] is a Name token and was already
        // copied above.
        if (const QString op = unsupportedOperatorWord(lower); !op.isEmpty())
            notSupported(op, sql);
        // LEFT and RIGHT are also join words, so only the form followed by '(' is renamed, to
        // jetleft or jetright; LEFT JOIN passes through.
        if (call && (lower == QLatin1String("left") || lower == QLatin1String("right"))) {
            out.append(generated(Token::word(QLatin1String("jet") + lower, t.spaceBefore)));
            continue;
        }
        if (!call && !afterAs) {
            if (lower == QLatin1String("yes") || lower == QLatin1String("true")) {
                out.append(generated(Token::number(QStringLiteral("1"), t.spaceBefore)));
                continue;
            }
            if (lower == QLatin1String("no") || lower == QLatin1String("false")) {
                out.append(generated(Token::number(QStringLiteral("0"), t.spaceBefore)));
                continue;
            }
        }
        // ORDER and GROUP count as clause words only when BY follows, so FROM Order gives FROM
        // [Order]. Other words are bracketed when SQLite reserves them and Jet's list does not,
        // such as index. A call like replace( stays bare, because brackets would make it a name.
        const bool clauseWord = lower == QLatin1String("order") || lower == QLatin1String("group");
        const bool nameOfKeyword = clauseWord
                                       ? !(i + 1 < tokens.size() && tokens[i + 1].isWord(u"by"))
                                       : !call && isSqliteKeyword(lower) && !isJetKeyword(lower);
        out.append(nameOfKeyword ? Token::name(t.value, t.spaceBefore) : t);
    }

    // A.B.C names the column "B.C" of the saved query A.
    for (qsizetype i = 0; i + 4 < out.size(); ++i) {
        // Merging starts only at the first part of a dotted name. q.Orders.ID becomes
        // [q].[Orders.ID], while a name of four or more parts is left as it is, since the test
        // below finds another dot behind the third part.
        if (!out[i].isNameLike() || (i > 0 && out[i - 1].isOp(u".")))
            continue;
        if (!out[i + 1].isOp(u".") || !out[i + 2].isNameLike() || !out[i + 3].isOp(u".") ||
            !out[i + 4].isNameLike() || isOp(out, i + 5, u".")) {
            continue;
        }
        const Token merged = Token::name(out[i + 2].value + QLatin1Char('.') + out[i + 4].value,
                                         out[i + 2].spaceBefore);
        out.remove(i + 2, 3);
        out.insert(i + 2, merged);
    }
    tokens = out;
}

} // namespace Db::Jet
