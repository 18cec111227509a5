// The one place names and texts are quoted for SQL. Statements that run bind their values; a
// text literal is written only into SQL that is kept as text (a report's parameter conditions,
// the file of an IN clause). Jet names go in brackets with a "]" doubled; SQLite's own dialect
// takes a name in double quotes.
#pragma once

#include <QRegularExpression>
#include <QString>

namespace Db {

// [name], a "]" inside written twice: the Jet reader takes it back as one.
inline QString bracketName(const QString& name)
{
    return QLatin1Char('[') + QString(name).replace(QLatin1Char(']'), QLatin1String("]]")) +
           QLatin1Char(']');
}

// A Jet name bare when it is a plain identifier, else in brackets.
inline QString jetName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch() ? name : bracketName(name);
}

// 'text', an apostrophe inside written twice.
inline QString textLiteral(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}

// A name in SQLite's own dialect.
inline QString quoteIdentifier(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

inline bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace Db
