// Splits Jet SQL into tokens by its lexical rules: '...' and "..." literals, [names], #dates#,
// numbers (leading zeros allowed), words, operators and the ? / :name placeholders.
#pragma once

#include <QList>
#include <QString>

namespace Db::Jet {

struct Token
{
    enum class Type
    {
        Word,        // bare word: keyword or name
        Name,        // [bracketed name]
        String,      // string literal, always written in single quotes
        Number,      // numeric literal; #dates# arrive here as their serial
        Op,          // & + - * / \ ^ = <> < > <= >= ( ) , . ;
        Placeholder, // ? ?1 :name @name
        Other,       // anything else, passed through for SQLite to judge
    };
    Type type = Type::Other;
    QString text;  // what the output gets
    QString value; // Word: as written; Name: without brackets; String: the decoded text
    bool spaceBefore = false;
    bool generated = false; // put in by the rewriter: never rewritten again

    bool isWord(QStringView word) const
    {
        return type == Type::Word && value.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isOp(QStringView op) const { return type == Type::Op && text == op; }
    // A word or a [name]: something that can name a table, a column or an alias.
    bool isNameLike() const { return type == Type::Word || type == Type::Name; }

    static Token word(const QString& text, bool space = false);
    static Token op(const QString& text, bool space = false);
    static Token name(const QString& name, bool space = false);
    static Token string(const QString& value, bool space = false);
    static Token number(const QString& text, bool space = false);
};

// The token marked as put in by the rewriter.
inline Token generated(Token t)
{
    t.generated = true;
    return t;
}

// Raises DbError on an unterminated literal, name or date, or on a date that is no date.
QList<Token> tokenize(const QString& jetSql);

// The text a serial takes as a REAL literal: "38436.0", "38536.583333333336".
QString serialLiteral(double serial);

} // namespace Db::Jet
