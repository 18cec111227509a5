/*
 * Reads a SELECT in two passes: the text is cut into tokens that remember their offsets, then
 * parse walks the tokens once, from select list to FROM to the remaining clauses. Reader turns
 * ranges of token indexes into select items and sources. Brackets are counted all along, so that
 * only commas and keywords at the top level split anything. The result holds offsets into the text
 * that was parsed, which withRowids uses to insert columns before FROM; it therefore needs that
 * same text again.
 */
#include "platform/db/NativeSelect.h"

#include "platform/db/SqlNames.h"

namespace Db {
namespace {
// One prefix both builds the hidden names and recognises them, so the two cannot drift apart.
const QLatin1String kRowidPrefix("__rowid_");

// A token's place is the half-open range [start, end) in the source, quotes included, while its
// text is already decoded: [a b] at offset 7 has the text "a b", start 7 and end 12.
struct Tok
{
    enum class Kind
    {
        Word,
        Ident,
        String,
        Number,
        Punct,
        Param
    };
    Kind kind = Kind::Punct;
    QString text; // identifiers unquoted
    qsizetype start = 0;
    qsizetype end = 0;

    // Only a bare word can be a keyword: a quoted "from" is an Ident and never matches here.
    bool isWord(const char* w) const
    {
        return kind == Kind::Word && text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool isPunct(char c) const { return kind == Kind::Punct && text == QLatin1Char(c); }
    bool isName() const { return kind == Kind::Word || kind == Kind::Ident; }
};

// Characters above 127 all count, as they do in SQLite's own identifiers.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c.unicode() > 127;
}

// Returns false on text the reader cannot follow (an unclosed quote or comment).
bool tokenize(const QString& s, QList<Tok>& out)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    // Reads from the opening quote at i to its closing one, and moves i past it only on success.
    // With doubled set, two closing quotes in a row stand for one, so 'it''s' yields it's; without
    // it the first closing character ends the token, as for [names].
    auto quoted = [&](QChar close, Tok::Kind kind, bool doubled) -> bool {
        Tok t;
        t.kind = kind;
        t.start = i;
        qsizetype j = i + 1;
        for (;;) {
            if (j >= n)
                return false;
            if (s.at(j) == close) {
                if (doubled && j + 1 < n && s.at(j + 1) == close) {
                    t.text += close;
                    j += 2;
                    continue;
                }
                break;
            }
            t.text += s.at(j++);
        }
        t.end = j + 1;
        i = j + 1;
        out.append(t);
        return true;
    };
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
            while (i < n && s.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
            const qsizetype close = s.indexOf(QLatin1String("*/"), i + 2);
            if (close < 0)
                return false;
            i = close + 2;
        } else if (c == QLatin1Char('\'')) {
            if (!quoted(QLatin1Char('\''), Tok::Kind::String, true))
                return false;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
            if (!quoted(c, Tok::Kind::Ident, true))
                return false;
        } else if (c == QLatin1Char('[')) {
            if (!quoted(QLatin1Char(']'), Tok::Kind::Ident, false))
                return false;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s.at(i + 1).isDigit())) {
            // Tested before words, because isWordChar accepts digits too. Letters and dots run on,
            // so 1.5e3 and 0x1F are one token each.
            Tok t{Tok::Kind::Number, {}, i, i};
            while (i < n && (isWordChar(s.at(i)) || s.at(i) == QLatin1Char('.')))
                ++i;
            t.end = i;
            t.text = s.mid(t.start, i - t.start);
            out.append(t);
        } else if (isWordChar(c)) {
            Tok t{Tok::Kind::Word, {}, i, i};
            while (i < n && isWordChar(s.at(i)))
                ++i;
            t.end = i;
            t.text = s.mid(t.start, i - t.start);
            out.append(t);
        } else if (c == QLatin1Char('?') || c == QLatin1Char(':') || c == QLatin1Char('@')) {
            Tok t{Tok::Kind::Param, {}, i, i};
            ++i;
            while (i < n && isWordChar(s.at(i)))
                ++i;
            t.end = i;
            t.text = s.mid(t.start, i - t.start);
            out.append(t);
        } else {
            // Operators come out one character at a time, <= as two tokens; the reader needs only
            // brackets, commas, dots, stars and semicolons from them.
            out.append(Tok{Tok::Kind::Punct, QString(c), i, i + 1});
            ++i;
        }
    }
    return true;
}

// FROM is not among these words: parse looks for it separately, since it ends the select list but
// opens the part that these words end.
bool isClauseEnd(const Tok& t)
{
    static const char* const words[] = {"WHERE",  "GROUP", "HAVING", "ORDER",    "LIMIT",
                                        "WINDOW", "UNION", "EXCEPT", "INTERSECT"};
    for (const char* w : words) {
        if (t.isWord(w))
            return true;
    }
    return t.isPunct(';');
}

bool isJoinWord(const Tok& t)
{
    static const char* const words[] = {"JOIN",  "LEFT",    "RIGHT", "FULL",
                                        "INNER", "NATURAL", "CROSS", "OUTER"};
    for (const char* w : words) {
        if (t.isWord(w))
            return true;
    }
    return false;
}

// A word that ends a source or starts a clause cannot be the source's alias.
bool canBeAlias(const Tok& t)
{
    // A quoted name can be an alias even when it is spelled like a keyword.
    if (t.kind == Tok::Kind::Ident)
        return true;
    if (t.kind != Tok::Kind::Word || isJoinWord(t) || isClauseEnd(t))
        return false;
    return !(t.isWord("ON") || t.isWord("USING") || t.isWord("INDEXED") || t.isWord("NOT") ||
             t.isWord("AS"));
}

// As bare words these are constants, so an item made of one alone is an expression and not a
// column. Quoted, they are ordinary names and do not match.
bool isLiteralWord(const Tok& t)
{
    return t.isWord("NULL") || t.isWord("TRUE") || t.isWord("FALSE") || t.isWord("CURRENT_DATE") ||
           t.isWord("CURRENT_TIME") || t.isWord("CURRENT_TIMESTAMP");
}

// Works on half-open ranges [a, b) of token indexes. It keeps a reference to the list, which must
// outlive it.
class Reader
{
public:
    explicit Reader(const QList<Tok>& toks) : m_toks(toks) {}

    // Index of the ')' that closes the '(' at i, or -1.
    int closing(int i) const
    {
        int depth = 0;
        for (int j = i; j < m_toks.size(); ++j) {
            if (m_toks[j].isPunct('('))
                ++depth;
            else if (m_toks[j].isPunct(')') && --depth == 0)
                return j;
        }
        return -1;
    }

    // Each pass reads one source, then skips its join condition up to the next comma or JOIN. out
    // and schemas grow together, so an index means the same source in both. From main.a AS x LEFT
    // JOIN b ON x.i = b.i come a with alias x and schema main, then b with neither. On false,
    // sources read so far stay in the lists.
    bool sources(int a, int b, QList<FromSource>& out, QStringList& schemas) const
    {
        int i = a;
        while (i < b) {
            FromSource source;
            QString schema;
            bool named = false;
            if (m_toks[i].isPunct('(')) {
                const int close = closing(i);
                if (close < 0 || close >= b)
                    return false;
                // There is a token after the bracket, because its closing one was found further
                // on.
                const Tok& first = m_toks[i + 1];
                if (first.isWord("SELECT") || first.isWord("WITH") || first.isWord("VALUES")) {
                    named = true; // a subquery: it has an alias but no table name
                } else if (!sources(i + 1, close, out, schemas)) {
                    // A bracketed join such as (a JOIN b) adds its own sources in the recursive
                    // call. named stays false here, so that the brackets do not add one more.
                    return false;
                }
                i = close + 1;
            } else if (m_toks[i].isName()) {
                source.name = m_toks[i].text;
                ++i;
                if (i + 1 < b && m_toks[i].isPunct('.') && m_toks[i + 1].isName()) {
                    schema = source.name;
                    source.name = m_toks[i + 1].text;
                    i += 2;
                }
                if (i < b && m_toks[i].isPunct('(')) {
                    const int close = closing(i); // a table-valued function
                    if (close < 0 || close >= b)
                        return false;
                    // The function's name is no table's name, so the source keeps only its alias.
                    source.name.clear();
                    i = close + 1;
                }
                named = true;
            } else {
                return false;
            }
            if (named) {
                if (i + 1 < b && m_toks[i].isWord("AS") && m_toks[i + 1].isName()) {
                    source.alias = m_toks[i + 1].text;
                    i += 2;
                } else if (i < b && canBeAlias(m_toks[i])) {
                    source.alias = m_toks[i].text;
                    ++i;
                }
                out.append(source);
                schemas.append(schema);
            }
            // ON / USING / INDEXED BY up to the next source.
            while (i < b && !m_toks[i].isPunct(',') && !isJoinWord(m_toks[i])) {
                // Brackets are jumped over whole: the comma in USING (a, b) would otherwise pass
                // for the start of a new source.
                if (m_toks[i].isPunct('(')) {
                    const int close = closing(i);
                    if (close < 0)
                        return false;
                    i = close;
                }
                ++i;
            }
            if (i < b && m_toks[i].isPunct(',')) {
                ++i;
            } else {
                // Passes over the words before JOIN, as in LEFT OUTER JOIN; if something other
                // than JOIN follows them, the text is given up.
                while (i < b && isJoinWord(m_toks[i]) && !m_toks[i].isWord("JOIN"))
                    ++i;
                if (i < b && !m_toks[i].isWord("JOIN"))
                    return false;
                // Steps past JOIN, or at the end of the range one past b, which ends the outer
                // loop.
                ++i;
            }
        }
        return true;
    }

    // Takes the item apart from its end: first the star forms, then an alias, then what is left
    // before the alias. main.t.a AS x has seven tokens; without the alias five remain, giving
    // column a with qualifier t.
    SelectItem item(int a, int b) const
    {
        SelectItem item;
        const int n = b - a;
        auto tok = [&](int k) -> const Tok& { return m_toks[a + k]; };
        if (n == 1 && tok(0).isPunct('*')) {
            item.kind = SelectItem::Kind::Star;
            return item;
        }
        // Accepts t.* with three tokens and main.t.* with five; the qualifier is t in both, and
        // the schema is not kept.
        if (n >= 3 && tok(n - 1).isPunct('*') && tok(n - 2).isPunct('.') && tok(n - 3).isName() &&
            (n == 3 || (n == 5 && tok(1).isPunct('.') && tok(0).isName()))) {
            item.kind = SelectItem::Kind::QualifiedStar;
            item.qualifier = tok(n - 3).text;
            return item;
        }
        int end = n;
        if (n >= 3 && tok(n - 2).isWord("AS") && tok(n - 1).isName()) {
            item.alias = tok(n - 1).text;
            // The last name is an alias only when a name, a closing bracket or a literal stands
            // before it. In t.a a dot does, so a stays the column; END is left out because it
            // closes a CASE.
            end = n - 2;
        } else if (n >= 2 && tok(n - 1).isName() && !tok(n - 1).isWord("END") &&
                   (tok(n - 2).isName() || tok(n - 2).isPunct(')') ||
                    tok(n - 2).kind == Tok::Kind::Number || tok(n - 2).kind == Tok::Kind::String)) {
            item.alias = tok(n - 1).text; // an alias without AS
            end = n - 1;
        }
        // name, q.name or schema.q.name
        const bool column =
            (end == 1 && tok(0).isName() && !isLiteralWord(tok(0))) ||
            (end == 3 && tok(0).isName() && tok(1).isPunct('.') && tok(2).isName()) ||
            (end == 5 && tok(0).isName() && tok(1).isPunct('.') && tok(2).isName() &&
             tok(3).isPunct('.') && tok(4).isName());
        if (column) {
            item.kind = SelectItem::Kind::Column;
            item.column = tok(end - 1).text;
            if (end > 1)
                item.qualifier = tok(end - 3).text;
        } else {
            item.kind = SelectItem::Kind::Expression;
        }
        return item;
    }

private:
    const QList<Tok>& m_toks;
};
} // namespace

QString hiddenRowidName(const QString& qualifier)
{
    return kRowidPrefix + qualifier;
}

bool isHiddenRowidName(const QString& columnName)
{
    return columnName.startsWith(kRowidPrefix);
}

// Each early return leaves ok false, though items or sources may already be filled in, so ok has
// to be checked before the rest is used. A text that starts with anything but SELECT, such as
// WITH, is not read.
NativeSelect NativeSelect::parse(const QString& sql)
{
    NativeSelect result;
    QList<Tok> toks;
    if (!tokenize(sql, toks) || toks.isEmpty() || !toks.first().isWord("SELECT"))
        return result;
    Reader reader(toks);
    const int n = int(toks.size());
    int i = 1;
    if (i < n && toks[i].isWord("DISTINCT")) {
        result.distinct = true;
        ++i;
    } else if (i < n && toks[i].isWord("ALL")) {
        ++i;
    }

    // Select items, split at top-level commas, up to FROM or the next clause.
    int depth = 0;
    // Start of the item being read. In a, max(b, c) FROM t the second comma lies at depth 1 and is
    // passed over, which leaves two items.
    int itemStart = i;
    for (; i < n; ++i) {
        const Tok& t = toks[i];
        if (t.isPunct('('))
            ++depth;
        else if (t.isPunct(')'))
            --depth;
        if (depth != 0)
            continue;
        if (t.isPunct(',') || t.isWord("FROM") || isClauseEnd(t)) {
            // Nothing stands between two separators, as in a,, b or a, FROM t: the text is
            // refused.
            if (i == itemStart)
                return result;
            result.shape.items.append(reader.item(itemStart, i));
            itemStart = i + 1;
            if (!t.isPunct(','))
                break;
        }
    }
    if (i >= n) {
        // The text ran out with no FROM or other clause, as in SELECT 1, so the last item is still
        // to be added.
        if (itemStart < n)
            result.shape.items.append(reader.item(itemStart, n));
    } else if (toks[i].isWord("FROM")) {
        // Stays -1 for a SELECT without FROM, which is how withRowids knows that it has no place
        // to insert at.
        result.fromPos = toks[i].start;
        const int fromStart = ++i;
        for (depth = 0; i < n; ++i) {
            if (toks[i].isPunct('('))
                ++depth;
            else if (toks[i].isPunct(')'))
                --depth;
            else if (depth == 0 && isClauseEnd(toks[i]))
                break;
        }
        // The test for an empty FROM comes first; past it there is at least one token, so toks[i -
        // 1] below belongs to the clause.
        if (i == fromStart || !reader.sources(fromStart, i, result.shape.sources, result.schemas))
            return result;
        // Cut from the source text and not joined from tokens, so quoting, spacing and comments
        // inside the clause stay as written.
        result.shape.fromClause =
            sql.mid(toks[fromStart].start, toks[i - 1].end - toks[fromStart].start);
    }
    // Goes on to the end of the text, past a UNION too, so a GROUP BY in a later SELECT of a
    // compound also sets grouped. Words inside brackets belong to subqueries and do not count.
    for (depth = 0; i < n; ++i) {
        if (toks[i].isPunct('('))
            ++depth;
        else if (toks[i].isPunct(')'))
            --depth;
        else if (depth == 0 && toks[i].isWord("GROUP"))
            result.grouped = true;
        else if (depth == 0 && (toks[i].isWord("UNION") || toks[i].isWord("EXCEPT") ||
                                toks[i].isWord("INTERSECT")))
            result.compound = true;
    }
    result.shape.isSelect = true;
    result.ok = true;
    return result;
}

// For SELECT a FROM t and the qualifier t, fromPos is 9: the text before it is trimmed to SELECT
// a, then come a comma, the rowid column named __rowid_t, a space and FROM t. With nothing to add
// or no FROM, the text comes back unchanged.
QString NativeSelect::withRowids(const QString& sql, const QStringList& qualifiers) const
{
    if (!ok || fromPos < 0 || qualifiers.isEmpty())
        return sql;
    QStringList columns;
    for (const QString& q : qualifiers) {
        columns << quoteIdentifier(q) + QStringLiteral(".rowid AS ") +
                       quoteIdentifier(hiddenRowidName(q));
    }
    return sql.left(fromPos).trimmed() + QStringLiteral(", ") + columns.join(QStringLiteral(", ")) +
           QLatin1Char(' ') + sql.mid(fromPos);
}

} // namespace Db
