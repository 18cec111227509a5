/*
 * Cuts Jet SQL text into tokens and defines how each kind is spelled for SQLite. The lexer makes
 * one pass from left to right, records whether whitespace preceded each token, and looks back at
 * the last token only to decide what a dot means. A token holds both its plain value, for
 * comparing names, and its output text with quoting applied. Quoted texts, names and dates that
 * are not closed raise an error; unknown characters do not.
 */
#include "platform/db/JetTokenizer.h"

#include "platform/db/DbError.h"
#include "platform/db/JetDateLiteral.h"
#include "platform/db/SqlNames.h"

#include <QLocale>
#include <cmath>

namespace Db::Jet {
namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// A token whose output is its text as written.
Token plainToken(Token::Type type, const QString& text, bool space = false)
{
    Token t;
    t.type = type;
    t.text = text;
    t.value = text;
    t.spaceBefore = space;
    return t;
}

[[noreturn]] void unterminated(const char* what, const QString& sql)
{
    throw DbError(QStringLiteral("Syntax error: %1 is not closed").arg(QLatin1String(what)), 1,
                  sql);
}

class Lexer
{
public:
    explicit Lexer(const QString& sql) : m_sql(sql) {}

    QList<Token> run()
    {
        while (true) {
            const bool space = skipSpace();
            if (m_pos >= m_sql.size())
                break;
            Token t = next();
            // Set after next() returns, because the token factories used there default to no
            // space.
            t.spaceBefore = space;
            m_tokens.append(t);
        }
        return m_tokens;
    }

private:
    bool skipSpace()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_sql.size() && m_sql.at(m_pos).isSpace())
            ++m_pos;
        return m_pos > start;
    }

    // Past the end this gives a null QChar, which is no digit, letter or quote, so lookahead needs
    // no bounds check of its own.
    QChar at(qsizetype i) const { return i < m_sql.size() ? m_sql.at(i) : QChar(); }

    // Text up to the closing `quote`; a doubled quote stands for one.
    QString quoted(QChar quote, const char* what)
    {
        QString value;
        ++m_pos;
        while (true) {
            if (m_pos >= m_sql.size())
                unterminated(what, m_sql);
            // m_pos already stands behind c here, so at(m_pos) is the character after a possible
            // closing quote. 'it''s' gives it's, and [a]]b] gives a]b.
            const QChar c = m_sql.at(m_pos++);
            if (c != quote) {
                value += c;
            } else if (at(m_pos) == quote) {
                value += c;
                ++m_pos;
            } else {
                return value;
            }
        }
    }

    QString upTo(QChar close, const char* what)
    {
        // Unlike quoted(), the first closing character ends the text; doubling it has no special
        // meaning.
        const qsizetype end = m_sql.indexOf(close, m_pos + 1);
        if (end < 0)
            unterminated(what, m_sql);
        const QString inner = m_sql.mid(m_pos + 1, end - m_pos - 1);
        m_pos = end + 1;
        return inner;
    }

    bool previousEndsName() const
    {
        // After a name or a ')' a dot is a qualifier, so it is kept as an operator even when a
        // digit follows. Elsewhere .5 is a number.
        if (m_tokens.isEmpty())
            return false;
        const Token& p = m_tokens.last();
        return p.isNameLike() || p.isOp(u")");
    }

    Token numberToken()
    {
        const qsizetype start = m_pos;
        while (at(m_pos).isDigit())
            ++m_pos;
        if (at(m_pos) == QLatin1Char('.')) {
            ++m_pos;
            while (at(m_pos).isDigit())
                ++m_pos;
        }
        // The exponent is taken only if a digit follows the optional sign: 2e-3 is one number,
        // while 2e gives the number 2 and then the word e.
        if ((at(m_pos) == QLatin1Char('e') || at(m_pos) == QLatin1Char('E'))) {
            qsizetype p = m_pos + 1;
            if (at(p) == QLatin1Char('+') || at(p) == QLatin1Char('-'))
                ++p;
            if (at(p).isDigit()) {
                while (at(p).isDigit())
                    ++p;
                m_pos = p;
            }
        }
        return Token::number(m_sql.mid(start, m_pos - start));
    }

    Token next()
    {
        const QChar c = m_sql.at(m_pos);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            return Token::string(quoted(c, "a quoted text"));
        if (c == QLatin1Char('['))
            return Token::name(quoted(QLatin1Char(']'), "a [name]"));
        if (c == QLatin1Char('#')) {
            const QString body = upTo(QLatin1Char('#'), "a #date#");
            // The date becomes an ordinary number token here, so later steps need no date
            // handling. The error is thrown again to attach the whole statement, since the date
            // parser is given only the text between the # signs.
            try {
                return Token::number(serialLiteral(dateLiteralSerial(body)));
            } catch (const DbError& e) {
                throw DbError(e.message(), 1, m_sql);
            }
        }
        if (c.isDigit() ||
            (c == QLatin1Char('.') && at(m_pos + 1).isDigit() && !previousEndsName()))
            return numberToken();
        if (isWordStart(c))
            return wordToken(m_pos);
        // The word is scanned from behind the signs but starts at the first one, so its text keeps
        // the @@ that rewriteTokens looks for.
        if (c == QLatin1Char('@') && at(m_pos + 1) == QLatin1Char('@') &&
            isWordStart(at(m_pos + 2)))
            return wordToken(m_pos + 2, m_pos);
        if ((c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('$')) &&
            isWordStart(at(m_pos + 1))) {
            return placeholder(m_pos + 1);
        }
        // Letters and digits directly behind the mark belong to it, so ?1 is one placeholder and a
        // lone ? is one too.
        if (c == QLatin1Char('?'))
            return placeholder(m_pos + 1);
        // Tried before the single characters, or <> would come out as the two operators < and >.
        const QString two = m_sql.mid(m_pos, 2);
        if (two == QLatin1String("<>") || two == QLatin1String("<=") ||
            two == QLatin1String(">=") || two == QLatin1String("!=")) {
            m_pos += 2;
            return Token::op(two);
        }
        static const QString singles = QStringLiteral("&+-*/\\^=<>(),.;");
        ++m_pos;
        // A character outside the list becomes an Other token, which rewriteTokens copies
        // unchanged.
        return plainToken(singles.contains(c) ? Token::Type::Op : Token::Type::Other, QString(c));
    }

    Token wordToken(qsizetype from, qsizetype start = -1)
    {
        if (start < 0)
            start = from;
        m_pos = from;
        while (m_pos < m_sql.size() && isWordChar(m_sql.at(m_pos)))
            ++m_pos;
        return Token::word(m_sql.mid(start, m_pos - start));
    }

    Token placeholder(qsizetype from)
    {
        const qsizetype start = m_pos;
        m_pos = from;
        while (m_pos < m_sql.size() && isWordChar(m_sql.at(m_pos)))
            ++m_pos;
        return plainToken(Token::Type::Placeholder, m_sql.mid(start, m_pos - start));
    }

    // Held by reference, so the text must outlive the lexer; tokenize uses it within one
    // expression.
    const QString& m_sql;
    qsizetype m_pos = 0;
    QList<Token> m_tokens;
};

} // namespace

Token Token::word(const QString& text, bool space)
{
    return plainToken(Type::Word, text, space);
}

Token Token::op(const QString& text, bool space)
{
    return plainToken(Type::Op, text, space);
}

Token Token::name(const QString& name, bool space)
{
    Token t;
    t.type = Type::Name;
    t.value = name;
    // SQLite's [ ] cannot hold a ']'; its double quotes can.
    t.text = name.contains(QLatin1Char(']')) ? quoteIdentifier(name)
                                             : QLatin1Char('[') + name + QLatin1Char(']');
    t.spaceBefore = space;
    return t;
}

// Jet text in either kind of quotes leaves in single quotes, since double quotes mark identifiers
// in SQLite. "it's" is written as 'it''s'.
Token Token::string(const QString& value, bool space)
{
    Token t;
    t.type = Type::String;
    t.value = value;
    t.text = QLatin1Char('\'') + QString(value).replace(QLatin1String("'"), QLatin1String("''")) +
             QLatin1Char('\'');
    t.spaceBefore = space;
    return t;
}

Token Token::number(const QString& text, bool space)
{
    return plainToken(Type::Number, text, space);
}

QList<Token> tokenize(const QString& jetSql)
{
    return Lexer(jetSql).run();
}

QString serialLiteral(double serial)
{
    // The added .0 makes SQLite read a whole serial as a real, not an integer: 45000 becomes
    // 45000.0. The size bound keeps the cast to qint64 in range.
    if (serial == std::trunc(serial) && std::fabs(serial) < 1e15)
        return QString::number(qint64(serial)) + QLatin1String(".0");
    // Fixed notation with the fewest digits that read back as the same double, so 45000.5 stays
    // 45000.5.
    return QString::number(serial, 'f', QLocale::FloatingPointShortest);
}

} // namespace Db::Jet
