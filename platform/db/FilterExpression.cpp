/*
 * Turns filter, Find and sort strings into small structures and evaluates them on rows of
 * QVariants. Lexer cuts the whole text into tokens, Parser reads field names and comparisons from
 * them, and the public functions add the AND, OR and comma rules on top. A filter is kept as OR-ed
 * groups of AND-ed comparisons, whose field names must be resolved to ordinals before rows are
 * matched. Filtering and sorting compare mixed values by different rules: a filter may read text
 * as a number, a sort ranks values by kind first. Malformed input raises DbError through fail.
 */
#include "platform/db/FilterExpression.h"

#include "platform/db/DateSerial.h"
#include "platform/db/DbError.h"
#include "platform/db/ValueText.h"

#include <QLocale>

namespace Db {
namespace {
const QString kBadArguments = QStringLiteral(
    "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one "
    "another.");

// The code is 0, so neither isBusy nor isNotADatabase holds for these errors. The whole expression
// travels in the error's sql(), while the message carries only the reason.
[[noreturn]] void fail(const QString& text, const QString& why)
{
    throw DbError(QStringLiteral("%1 (%2)").arg(kBadArguments, why), 0, text);
}

// Name is a bracketed name and can never act as a keyword; Word is a bare one and may be either. A
// token made by default is End.
struct Token
{
    enum class Kind
    {
        Name,
        Word,
        Text,
        Number,
        Date,
        Op,
        Comma,
        End
    };
    Kind kind = Kind::End;
    QString text; // names unbracketed, text unquoted, operators as written
    // Set for Number and Date tokens; a date is carried as its serial number.
    double number = 0;

    bool isWord(const char* w) const
    {
        return kind == Kind::Word && text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
};

bool isWildcard(QChar c)
{
    return c == QLatin1Char('*') || c == QLatin1Char('%');
}

// The dot belongs to a name, so that a qualified name such as sg.k stays one token.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') ||
           c == QLatin1Char('$') || c == QLatin1Char('@');
}

class Lexer
{
public:
    // Keeps a reference: the text must outlive the lexer.
    explicit Lexer(const QString& text) : m_text(text) {}

    // The list always closes with one End token, which lets Parser look at the current token
    // without checking for an empty list.
    QList<Token> run()
    {
        QList<Token> tokens;
        for (;;) {
            Token t = next();
            tokens.append(t);
            if (t.kind == Token::Kind::End)
                return tokens;
        }
    }

private:
    // Gives a null character past the end, which is neither a digit nor a quote, so looking ahead
    // needs no bounds check.
    QChar at(qsizetype i) const { return i < m_text.size() ? m_text.at(i) : QChar(); }

    // The order of the branches matters: digits are also name characters, but the number branch
    // comes first. Thus 2nd is read as the number 2 and the word nd, and such a field name has to
    // be put in brackets.
    Token next()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
        Token t;
        if (m_pos >= m_text.size())
            return t;
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('[')) {
            const qsizetype close = m_text.indexOf(QLatin1Char(']'), m_pos + 1);
            if (close < 0)
                fail(m_text, QStringLiteral("unclosed ["));
            t.kind = Token::Kind::Name;
            // Everything up to the first closing bracket is taken as it stands, spaces and
            // keywords included.
            t.text = m_text.mid(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
        } else if (c == QLatin1Char('\'')) {
            t.kind = Token::Kind::Text;
            qsizetype i = m_pos + 1;
            for (;;) {
                if (i >= m_text.size())
                    fail(m_text, QStringLiteral("unclosed quote"));
                if (m_text.at(i) == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote inside the text: 'O''Brien' becomes
                    // O'Brien. A single quote ends it.
                    if (at(i + 1) == QLatin1Char('\'')) {
                        t.text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    break;
                }
                t.text += m_text.at(i++);
            }
            m_pos = i + 1;
        } else if (c == QLatin1Char('#')) {
            const qsizetype close = m_text.indexOf(QLatin1Char('#'), m_pos + 1);
            if (close < 0)
                fail(m_text, QStringLiteral("unclosed #"));
            // The date is stored as a number, so from here on it compares like any other number.
            const auto serial = serialFromText(m_text.mid(m_pos + 1, close - m_pos - 1));
            if (!serial)
                fail(m_text, QStringLiteral("not a date"));
            t.kind = Token::Kind::Date;
            t.number = *serial;
            m_pos = close + 1;
        } else if (c.isDigit() ||
                   ((c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.')) &&
                    (at(m_pos + 1).isDigit() || at(m_pos + 1) == QLatin1Char('.')))) {
            // A sign or a dot starts a number only when a digit or a dot follows; a lone minus
            // ends up as an unexpected character.
            qsizetype i = m_pos + 1;
            // An e is taken together with the character after it, so that the sign of an exponent
            // is not left behind: in 1e-3 the scan steps from 1 over e- to 3. Something like 1.2.3
            // is scanned whole and then refused by the conversion.
            while (i < m_text.size() &&
                   (m_text.at(i).isDigit() || m_text.at(i) == QLatin1Char('.') ||
                    ((m_text.at(i) == QLatin1Char('e') || m_text.at(i) == QLatin1Char('E')) &&
                     (at(i + 1).isDigit() || at(i + 1) == QLatin1Char('-') ||
                      at(i + 1) == QLatin1Char('+')))))
                i += (m_text.at(i).toLower() == QLatin1Char('e')) ? 2 : 1;
            bool ok = false;
            t.kind = Token::Kind::Number;
            t.text = m_text.mid(m_pos, i - m_pos);
            // The C locale keeps the dot as decimal point whatever the user's language.
            t.number = QLocale::c().toDouble(t.text, &ok);
            if (!ok)
                fail(m_text, QStringLiteral("bad number %1").arg(t.text));
            m_pos = i;
        } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
            t.kind = Token::Kind::Op;
            t.text = c;
            const QChar n = at(m_pos + 1);
            // Only <>, <= and >= are joined. =< stays two operators, which the parser refuses
            // because it expects a value after the first.
            if ((c == QLatin1Char('<') && (n == QLatin1Char('>') || n == QLatin1Char('='))) ||
                (c == QLatin1Char('>') && n == QLatin1Char('='))) {
                t.text += n;
                ++m_pos;
            }
            ++m_pos;
        } else if (c == QLatin1Char(',')) {
            // Commas separate sort keys; in a filter the parser refuses them.
            t.kind = Token::Kind::Comma;
            t.text = c;
            ++m_pos;
        } else if (isNameChar(c)) {
            qsizetype i = m_pos;
            while (i < m_text.size() && isNameChar(m_text.at(i)))
                ++i;
            t.kind = Token::Kind::Word;
            t.text = m_text.mid(m_pos, i - m_pos);
            m_pos = i;
        } else {
            // Parentheses end up here too, so conditions cannot be grouped by hand.
            fail(m_text, QStringLiteral("unexpected '%1'").arg(c));
        }
        return t;
    }

    const QString& m_text;
    qsizetype m_pos = 0;
};

// Reads the tokens from left to right with one token of lookahead. It keeps a reference to the
// text for its error messages, so the text must outlive it.
class Parser
{
public:
    // The whole text is cut up here, so an unclosed quote at the far end is raised before any
    // grammar error.
    explicit Parser(const QString& text) : m_text(text), m_tokens(Lexer(text).run()) {}

    const Token& peek() const { return m_tokens.at(m_pos); }
    // Taking End moves past the list, after which peek is out of range. A caller that may meet End
    // has to raise on it, as fieldName and comparison do.
    Token take() { return m_tokens.at(m_pos++); }
    bool atEnd() const { return peek().kind == Token::Kind::End; }

    // A bare keyword is refused as a field name, but the same word in brackets is accepted: [like]
    // is a field.
    QString fieldName()
    {
        const Token t = take();
        if (t.kind == Token::Kind::Name)
            return t.text;
        if (t.kind == Token::Kind::Word && !isKeyword(t))
            return t.text;
        fail(m_text, QStringLiteral("a field name was expected"));
    }

    FilterComparison comparison()
    {
        FilterComparison c;
        c.field = fieldName();
        const Token op = take();
        using Op = FilterComparison::Op;
        // LIKE arrives as a word, not as an operator, so it is tested before the token's kind.
        if (op.isWord("LIKE"))
            c.op = Op::Like;
        else if (op.kind != Token::Kind::Op)
            fail(m_text, QStringLiteral("an operator was expected after %1").arg(c.field));
        else if (op.text == QLatin1String("="))
            c.op = Op::Equal;
        else if (op.text == QLatin1String("<>"))
            c.op = Op::NotEqual;
        else if (op.text == QLatin1String("<"))
            c.op = Op::Less;
        else if (op.text == QLatin1String(">"))
            c.op = Op::Greater;
        else if (op.text == QLatin1String("<="))
            c.op = Op::LessEqual;
        else
            c.op = Op::GreaterEqual;

        const Token v = take();
        switch (v.kind) {
        case Token::Kind::Text:
            c.value = v.text;
            break;
        case Token::Kind::Number:
        case Token::Kind::Date:
            c.value = v.number;
            break;
        case Token::Kind::Word:
            if (v.isWord("NULL")) {
                // NULL leaves c.value invalid, which is how matches recognises it. This test also
                // refuses LIKE NULL and orderings such as < NULL.
                if (c.op != Op::Equal && c.op != Op::NotEqual)
                    fail(m_text, QStringLiteral("NULL takes only = or <>"));
                break;
            }
            // Any other bare word is no value: text has to be quoted, and one field cannot be
            // compared with another.
            [[fallthrough]];
        default:
            fail(m_text, QStringLiteral("a value was expected after %1").arg(op.text));
        }
        if (c.op == Op::Like) {
            // A number or a date after LIKE gets this far and is refused here.
            if (c.value.metaType().id() != QMetaType::QString)
                fail(m_text, QStringLiteral("LIKE takes a quoted pattern"));
            checkLikePattern(c.value.toString());
        }
        return c;
    }

    [[noreturn]] void error(const QString& why) const { fail(m_text, why); }

private:
    // ASC and DESC are not listed, so a sort on a field called desc works: "desc desc" sorts that
    // field downwards.
    static bool isKeyword(const Token& t)
    {
        return t.isWord("AND") || t.isWord("OR") || t.isWord("LIKE") || t.isWord("NULL");
    }

    void checkLikePattern(const QString& pattern) const
    {
        // Wildcards stand only at the start and the end of a pattern; elsewhere they are refused
        // rather than read as characters.
        for (qsizetype i = 1; i + 1 < pattern.size(); ++i) {
            // The first and the last character are not looked at: '*ab*' passes, 'a*b' fails at i
            // = 1, and a pattern of one or two characters has no inside to check.
            if (isWildcard(pattern.at(i)))
                fail(m_text, QStringLiteral("a wildcard inside a LIKE pattern"));
        }
    }

    const QString& m_text;
    QList<Token> m_tokens;
    qsizetype m_pos = 0;
};

// Strips the wildcards from its own copy of the pattern and lets them choose the test: 'sm*' finds
// Smith by its start. A lone '*' counts as a leading wildcard, and the empty rest then matches the
// end of a value such as abc.
bool likeMatches(const QString& value, QString pattern)
{
    const bool anyStart = !pattern.isEmpty() && isWildcard(pattern.front());
    if (anyStart)
        pattern.remove(0, 1);
    const bool anyEnd = !pattern.isEmpty() && isWildcard(pattern.back());
    if (anyEnd)
        pattern.chop(1);
    if (anyStart && anyEnd)
        return value.contains(pattern, Qt::CaseInsensitive);
    if (anyStart)
        return value.endsWith(pattern, Qt::CaseInsensitive);
    if (anyEnd)
        return value.startsWith(pattern, Qt::CaseInsensitive);
    return value.compare(pattern, Qt::CaseInsensitive) == 0;
}

// Text never counts as a number here, even when it reads as one, so the text "10" gives false.
bool holdsNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return false;
    default:
        return valueNumber(v).has_value();
    }
}

int compareNumbers(double a, double b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Compares a field value with a filter value: numerically when both read as numbers and at
// least one side is a number, else as text without regard to case.
int compareForFilter(const QVariant& field, const QVariant& value)
{
    // The number 10 against the text '9' compares as 10 to 9 and is greater. Two texts "10" and
    // "9" skip this and compare as text, where "10" comes first.
    if (holdsNumber(field) || holdsNumber(value)) {
        const auto a = valueNumber(field);
        const auto b = valueNumber(value);
        if (a && b)
            return compareNumbers(*a, *b);
    }
    // Also reached when one side is a number and the other does not read as one.
    return valueText(field).compare(valueText(value), Qt::CaseInsensitive);
}

// The ranks set the order between kinds, and compareSortValues picks its comparison by them. Bytes
// are tested before the final return, which takes whatever is left as text.
int rank(const QVariant& v)
{
    if (!v.isValid())
        return 0;
    if (holdsNumber(v))
        return 1;
    if (v.metaType().id() == QMetaType::QByteArray)
        return 3;
    return 2;
}
} // namespace

bool FilterComparison::matches(const QVariant& fieldValue) const
{
    const bool fieldNull = !fieldValue.isValid();
    // The parser lets NULL stand only with = or <>, so any operator but Equal means "is not Null"
    // here.
    if (!value.isValid())
        return op == Op::Equal ? fieldNull : !fieldNull;
    // This holds for <> as well: n<>5 leaves out the rows where n is Null.
    if (fieldNull)
        return false;
    if (op == Op::Like)
        return likeMatches(valueText(fieldValue), value.toString());
    const int c = compareForFilter(fieldValue, value);
    switch (op) {
    case Op::Equal:
        return c == 0;
    case Op::NotEqual:
        return c != 0;
    case Op::Less:
        return c < 0;
    case Op::Greater:
        return c > 0;
    case Op::LessEqual:
        return c <= 0;
    case Op::GreaterEqual:
        return c >= 0;
    // Answered above, before the values were compared.
    case Op::Like:
        break;
    }
    return false;
}

// AND extends the last group and OR opens a new one, which makes AND bind tighter: "a=1 and b=2 or
// c=3" gives the groups {a=1, b=2} and {c=3}. Empty text raises, since the first comparison finds
// no field name.
FilterExpression FilterExpression::parse(const QString& text)
{
    Parser p(text);
    FilterExpression filter;
    filter.m_anyOf.append({p.comparison()});
    while (!p.atEnd()) {
        const Token joiner = p.take();
        if (joiner.isWord("AND"))
            filter.m_anyOf.last().append(p.comparison());
        else if (joiner.isWord("OR"))
            filter.m_anyOf.append({p.comparison()});
        else
            p.error(QStringLiteral("AND or OR was expected before '%1'").arg(joiner.text));
    }
    return filter;
}

FilterComparison FilterExpression::parseCriterion(const QString& text)
{
    Parser p(text);
    FilterComparison c = p.comparison();
    if (!p.atEnd())
        p.error(QStringLiteral("Find takes one comparison"));
    return c;
}

// Has to run before rows are matched, and again if the fields change their order. When the
// resolver raises, the comparisons before that one keep their new ordinals.
void FilterExpression::resolve(const FieldResolver& ordinalOf)
{
    for (auto& group : m_anyOf) {
        for (auto& c : group)
            c.ordinal = ordinalOf(c.field);
    }
}

bool FilterExpression::matches(std::span<const QVariant> row) const
{
    for (const auto& group : m_anyOf) {
        bool all = true;
        for (const auto& c : group) {
            // An ordinal of -1 or one past the row reads as Null, so an unresolved comparison
            // holds only for "= NULL". The sign is tested before the cast, which would turn -1
            // into a huge index.
            const bool inRow = c.ordinal >= 0 && std::size_t(c.ordinal) < row.size();
            if (!c.matches(inRow ? row[std::size_t(c.ordinal)] : QVariant())) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    // A filter without groups, as made by default, also ends here and matches no row.
    return false;
}

// The ordinals of the keys stay -1 for the caller to fill in. "a desc, b" gives a descending and b
// ascending; a trailing comma raises, because another field name must follow it.
QList<SortKey> parseSortKeys(const QString& text)
{
    QList<SortKey> keys;
    if (text.trimmed().isEmpty())
        return keys;
    Parser p(text);
    for (;;) {
        SortKey key;
        key.field = p.fieldName();
        // Only peeked at, since the direction may be left out and the token may be the comma or
        // the end.
        if (p.peek().isWord("ASC")) {
            p.take();
        } else if (p.peek().isWord("DESC")) {
            p.take();
            key.descending = true;
        }
        keys.append(key);
        if (p.atEnd())
            return keys;
        if (p.take().kind != Token::Kind::Comma)
            p.error(QStringLiteral("',' was expected between sort keys"));
    }
}

// Values of different kinds are ordered by rank alone, so the number 10 sorts before the text "9".
// Reading text as numbers, as a filter does, could give a circle that no sort can settle: "10"
// before "9" as text, "9" before 9.5 and 9.5 before "10" as numbers.
int compareSortValues(const QVariant& a, const QVariant& b)
{
    const int ra = rank(a);
    const int rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 1:
        // Rank 1 means that holdsNumber found a number in both values, so neither optional is
        // empty.
        return compareNumbers(*valueNumber(a), *valueNumber(b));
    case 2:
        return valueText(a).compare(valueText(b), Qt::CaseInsensitive);
    case 3: {
        const QByteArray x = a.toByteArray();
        const QByteArray y = b.toByteArray();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // Rank 0: two Nulls are equal.
    default:
        return 0;
    }
}

} // namespace Db
