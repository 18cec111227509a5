// Formulas: a small recursive-descent reader building a tree, and the tree worked out with the
// same Null rules as the database's own expressions.
#include "platform/report/Expression.h"

#include "platform/base/Clock.h"
#include "platform/base/NestingDepth.h"
#include "platform/db/Currency.h"
#include "platform/db/DateSerial.h"
#include "platform/db/JetFormat.h"
#include "platform/report/ReportError.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace Report {

// One step of a formula; kind decides which of the other members mean something. Negate and Not
// have one operand, Binary has two, and Total has one, or none for a Count of rows. The defaults
// make a fresh node a Null constant. Operands are held as pointers to const, so a node is not
// changed once it has become part of another.
struct Expression::Node
{
    enum Kind
    {
        Constant,
        Field,
        PageNumber,
        PageCount,
        Today,
        Negate,
        Not,
        Binary,
        Call,
        Total
    };
    Kind kind = Constant;
    QVariant value; // Constant
    FieldRef field; // Field
    QString op;     // Binary: & + - * / = <> < > <= >= And Or
    QString name;   // Call: the function's name as written
    Aggregate total = Aggregate::Sum;
    std::vector<std::shared_ptr<const Node>> args; // operands, arguments
    int height = 1;                                // the node and the deepest of its operands
};

namespace {

using NodePtr = std::shared_ptr<const Expression::Node>;
using Node = Expression::Node;

// Takes a position counted from 0 and shows it counted from 1. It never returns, so the reader's
// methods need no return value or break after calling it.
[[noreturn]] void syntaxError(const QString& text, qsizetype at, const QString& what)
{
    // A formula of many kilobytes would bury the message.
    constexpr qsizetype shownLength = 200;
    const QString shown =
        text.size() > shownLength ? text.left(shownLength) + QStringLiteral("...") : text;
    throw talvora::Error(QStringLiteral("The formula %1 cannot be read at character %2: %3.")
                             .arg(shown)
                             .arg(at + 1)
                             .arg(what),
                         ExpressionSyntax);
}

// The smallest piece of a formula. The bracketed mark keeps a name such as [Or] apart from the
// word Or, since the brackets themselves are gone from the text. The position points at the
// piece's first character and serves the error messages.
struct Token
{
    enum Kind
    {
        End,
        Number,
        String,
        Name,
        Symbol
    };
    Kind kind = End;
    QString text; // Name: without brackets; Symbol: the operator
    double number = 0;
    bool bracketed = false;
    qsizetype at = 0;
};

// Reads with one token of lookahead: m_token is the next piece not yet used, and each method
// leaves it on the first piece it does not take. The methods call each other from the loosest
// operator to the tightest: Or, And, Not, comparisons, &, + and -, * and /, the minus sign, then
// single values. So 1+2*3 becomes a sum whose right operand is the product.
class FormulaReader
{
public:
    explicit FormulaReader(const QString& text) : m_text(text) { next(); }

    NodePtr whole()
    {
        NodePtr root = orExpr();
        // A complete expression may be followed by leftovers: in "1 2" the reader stops after 1,
        // and the 2 is reported here.
        if (m_token.kind != Token::End)
            syntaxError(m_text, m_token.at,
                        QStringLiteral("\"%1\" is not expected here").arg(m_token.text));
        return root;
    }

private:
    // Replaces m_token with the piece that starts at m_pos and moves m_pos behind it. At the end
    // of the text it gives End, and would give it again on a further call.
    void next()
    {
        const QString& s = m_text;
        qsizetype i = m_pos;
        while (i < s.size() && s[i].isSpace())
            ++i;
        m_token = Token{};
        m_token.at = i;
        if (i >= s.size()) {
            m_pos = i;
            return;
        }
        const QChar c = s[i];
        // A point starts a number only when a digit follows, as in .5; otherwise it becomes the
        // symbol between table and column.
        if (c.isDigit() || (c == u'.' && i + 1 < s.size() && s[i + 1].isDigit())) {
            qsizetype j = i;
            // Digits and points are taken greedily, so 1.2.3 is one piece and is refused as a
            // whole. Exponents are not read: 1e5 splits into the number 1 and the name e5.
            while (j < s.size() && (s[j].isDigit() || s[j] == u'.'))
                ++j;
            bool ok = false;
            m_token.kind = Token::Number;
            m_token.text = s.mid(i, j - i);
            m_token.number = m_token.text.toDouble(&ok);
            if (!ok)
                syntaxError(s, i, QStringLiteral("%1 is not a number").arg(m_token.text));
            m_pos = j;
        } else if (c == u'"') {
            QString value;
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= s.size())
                    syntaxError(s, i, QStringLiteral("the text has no closing quote"));
                if (s[j] == u'"') {
                    // A doubled quote stands for one quote in the text: "a""b" reads as a"b. The
                    // extra step here and the loop's own step pass over both characters.
                    if (j + 1 < s.size() && s[j + 1] == u'"') {
                        value += u'"';
                        ++j;
                        continue;
                    }
                    break;
                }
                value += s[j];
            }
            m_token.kind = Token::String;
            m_token.text = value;
            m_pos = j + 1;
        } else if (c == u'[') {
            // The first ] ends the name, so a name cannot contain one. Spaces inside the brackets
            // are kept.
            const qsizetype close = s.indexOf(u']', i);
            if (close < 0)
                syntaxError(s, i, QStringLiteral("the name has no closing ]"));
            m_token.kind = Token::Name;
            m_token.text = s.mid(i + 1, close - i - 1);
            m_token.bracketed = true;
            m_pos = close + 1;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == u'_'))
                ++j;
            m_token.kind = Token::Name;
            m_token.text = s.mid(i, j - i);
            m_pos = j;
        } else {
            static const QStringList twoChar{QStringLiteral("<>"), QStringLiteral("<="),
                                             QStringLiteral(">=")};
            // Pairs are tried before single characters, or <= would come out as < followed by =.
            // At the last character the pair is just one character long and matches none of them.
            const QString pair = s.mid(i, 2);
            m_token.kind = Token::Symbol;
            if (twoChar.contains(pair)) {
                m_token.text = pair;
                m_pos = i + 2;
            } else if (QStringLiteral("&+-*/=<>(),.").contains(c)) {
                m_token.text = c;
                m_pos = i + 1;
            } else {
                syntaxError(s, i, QStringLiteral("\"%1\" is not allowed").arg(c));
            }
        }
    }

    // Operator words match in upper or lower case, but not in brackets, so a table or column may
    // be named like an operator.
    bool isWord(const char* word) const
    {
        return m_token.kind == Token::Name && !m_token.bracketed &&
               m_token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char* symbol) const
    {
        return m_token.kind == Token::Symbol && m_token.text == QLatin1String(symbol);
    }
    // Checks the current token and steps past it, so the caller goes on with the piece after the
    // symbol.
    void expect(const char* symbol)
    {
        if (!isSymbol(symbol))
            syntaxError(m_text, m_token.at,
                        QStringLiteral("\"%1\" is missing").arg(QLatin1String(symbol)));
        next();
    }

    [[noreturn]] void tooDeep() const
    {
        syntaxError(m_text, m_token.at,
                    QStringLiteral("it is nested too deeply (more than %1 levels of parentheses, "
                                   "operators or calls)")
                        .arg(MaxFormulaNesting));
    }

    // The tree is worked out recursively too: a long chain such as 1+1+...+1 is as deep as
    // nested parentheses.
    std::shared_ptr<Node> withOperands(std::shared_ptr<Node> node) const
    {
        // A node without operands has height 1. In 1+1+1 the first sum has height 2 and the
        // second, which holds the first as its left operand, height 3.
        for (const NodePtr& arg : node->args)
            node->height = std::max(node->height, arg->height + 1);
        if (node->height > MaxFormulaNesting)
            tooDeep();
        return node;
    }

    NodePtr binary(const QString& op, NodePtr left, NodePtr right) const
    {
        auto node = std::make_shared<Node>();
        node->kind = Node::Binary;
        node->op = op;
        node->args = {std::move(left), std::move(right)};
        return withOperands(std::move(node));
    }

    // Operators of one level, left to right: `operand` reads the next tighter level.
    NodePtr chain(NodePtr (FormulaReader::*operand)(), std::initializer_list<const char*> ops,
                  bool words)
    {
        // Building onto the left operand makes equal operators group from the left: 8-3-2 becomes
        // (8-3)-2, which is 3 and not 7. The right operand is read at the tighter level, so it
        // takes in a product but not the next minus.
        NodePtr left = (this->*operand)();
        for (;;) {
            const char* found = nullptr;
            for (const char* op : ops)
                if (words ? isWord(op) : isSymbol(op))
                    found = op;
            if (!found)
                return left;
            next();
            left = binary(QLatin1String(found), left, (this->*operand)());
        }
    }

    NodePtr orExpr()
    {
        // Counts the levels on the way down, before there is a node whose height could be checked.
        // Parentheses leave no node behind at all, so a long run of them is stopped only here.
        const NestingDepth level(m_depth, MaxFormulaNesting, [this] { tooDeep(); });
        return chain(&FormulaReader::andExpr, {"Or"}, true);
    }
    NodePtr andExpr() { return chain(&FormulaReader::notExpr, {"And"}, true); }
    // A prefix operator over its own level, or the next tighter level.
    NodePtr prefix(bool present, Node::Kind kind, NodePtr (FormulaReader::*self)(),
                   NodePtr (FormulaReader::*tighter)())
    {
        // Without the operator this level adds no node and hands over to the tighter one.
        if (!present)
            return (this->*tighter)();
        next();
        // Repeated prefixes such as - - - 1 recurse without passing orExpr, so they need a depth
        // count of their own.
        const NestingDepth level(m_depth, MaxFormulaNesting, [this] { tooDeep(); });
        auto node = std::make_shared<Node>();
        node->kind = kind;
        node->args = {(this->*self)()};
        return withOperands(std::move(node));
    }
    NodePtr notExpr()
    {
        // Not stands looser than the comparisons: Not a = b means Not (a = b).
        return prefix(isWord("Not"), Node::Not, &FormulaReader::notExpr,
                      &FormulaReader::comparison);
    }
    // Comparisons do not chain: a = b = c is a fault, as in the database's own SQL.
    NodePtr comparison()
    {
        NodePtr left = concatenation();
        for (const char* op : {"=", "<>", "<=", ">=", "<", ">"}) {
            // Tokens arrive whole, so < cannot match the front of <= and the order of the list
            // does not matter. After one comparison the method returns; a second comparison sign
            // is left over for the caller, which refuses it.
            if (isSymbol(op)) {
                next();
                return binary(QLatin1String(op), left, concatenation());
            }
        }
        return left;
    }
    NodePtr concatenation() { return chain(&FormulaReader::sum, {"&"}, false); }
    NodePtr sum() { return chain(&FormulaReader::product, {"+", "-"}, false); }
    NodePtr product() { return chain(&FormulaReader::unary, {"*", "/"}, false); }
    NodePtr unary()
    {
        // The sign binds tighter than * and /, so -2*3 is (-2)*3, and 2*-3 can be read because the
        // right operand of * comes through here too.
        return prefix(isSymbol("-"), Node::Negate, &FormulaReader::unary, &FormulaReader::primary);
    }

    static NodePtr constant(const QVariant& value)
    {
        // A new node is a Constant already, so only the value is set; an empty QVariant makes the
        // constant Null.
        auto node = std::make_shared<Node>();
        node->value = value;
        return node;
    }

    NodePtr primary()
    {
        // A copy, because next() overwrites m_token while the name and its position are still
        // needed below.
        const Token token = m_token;
        switch (token.kind) {
        case Token::End:
            syntaxError(m_text, token.at, QStringLiteral("the formula ends too early"));
        case Token::Number:
            next();
            return constant(token.number);
        case Token::String:
            next();
            return constant(token.text);
        case Token::Symbol:
            if (isSymbol("(")) {
                next();
                // Starts again at the loosest level, so parentheses may hold a whole formula. The
                // grouping survives only in the shape of the tree.
                NodePtr inner = orExpr();
                expect(")");
                return inner;
            }
            syntaxError(m_text, token.at,
                        QStringLiteral("\"%1\" is not expected here").arg(token.text));
        case Token::Name:
            break;
        }
        next();
        // What follows a name decides its meaning, and the point is tested first: Today.Total is a
        // column of a table called Today, not the date.
        if (isSymbol(".")) {
            next();
            if (m_token.kind != Token::Name)
                syntaxError(m_text, m_token.at,
                            QStringLiteral("a column name must follow \"%1.\"").arg(token.text));
            auto node = std::make_shared<Node>();
            node->kind = Node::Field;
            node->field = FieldRef{token.text, m_token.text};
            next();
            return node;
        }
        if (isSymbol("("))
            return call(token);
        // A bracketed name is not looked up among the words, so [Today] alone ends in the error
        // below.
        if (!token.bracketed) {
            const QString word = token.text.toLower();
            if (word == u"null")
                return constant(QVariant());
            if (word == u"true")
                return constant(true);
            if (word == u"false")
                return constant(false);
            if (const auto kind = namedValue(word)) {
                auto node = std::make_shared<Node>();
                node->kind = *kind;
                return node;
            }
        }
        syntaxError(
            m_text, token.at,
            QStringLiteral("%1 is neither a known name nor a table.column").arg(token.text));
    }

    // Reads a function's arguments and settles what kind of node the call becomes. Totals and page
    // values get their own kinds here; the remaining names stay Call and are resolved in
    // callValue.
    NodePtr call(const Token& name)
    {
        next(); // (
        auto node = std::make_shared<Node>();
        node->kind = Node::Call;
        node->name = name.text;
        if (!isSymbol(")")) {
            // Each argument is a full formula; a comma is no operator, so reading an argument
            // stops in front of it.
            node->args.push_back(orExpr());
            while (isSymbol(",")) {
                next();
                node->args.push_back(orExpr());
            }
        }
        expect(")");
        static const std::pair<const char*, Aggregate> totals[] = {
            {"sum", Aggregate::Sum}, {"count", Aggregate::Count},
            {"avg", Aggregate::Avg}, {"min", Aggregate::Min},
            {"max", Aggregate::Max}, {"distinctcount", Aggregate::DistinctCount}};
        const QString word = name.text.toLower();
        for (const auto& [totalName, total] : totals) {
            if (word == QLatin1String(totalName)) {
                // Only Count may stand without a value, as Count(), and then counts rows. Count(x)
                // counts the rows where x is not Null.
                if (node->args.size() > 1 || (node->args.empty() && total != Aggregate::Count))
                    syntaxError(m_text, name.at,
                                QStringLiteral("%1 takes one value").arg(name.text));
                node->kind = Node::Total;
                node->total = total;
            }
        }
        const std::pair<const char*, int> arity[] = {
            {"iif", 3}, {"isnull", 1}, {"pagenumber", 0}, {"pagecount", 0}, {"today", 0}};
        // callValue picks arguments by index without checking how many there are, so a wrong
        // number for IIf or IsNull has to be refused here. The check for Format serves the same
        // end.
        for (const auto& [builtIn, count] : arity) {
            if (word == QLatin1String(builtIn) && int(node->args.size()) != count)
                syntaxError(m_text, name.at,
                            QStringLiteral("%1 takes %2 values").arg(name.text).arg(count));
        }
        if (word == u"format" && (node->args.empty() || node->args.size() > 2))
            syntaxError(m_text, name.at, QStringLiteral("Format takes a value and a pattern"));
        // PageNumber() and PageNumber end up as the same kind of node.
        if (const auto kind = namedValue(word))
            node->kind = *kind;
        // The height covers the arguments, so nested calls count towards the limit just as
        // operators do.
        return withOperands(std::move(node));
    }

    // The values a formula names without a table, with or without "()".
    static std::optional<Node::Kind> namedValue(const QString& lowerName)
    {
        if (lowerName == u"pagenumber")
            return Node::PageNumber;
        if (lowerName == u"pagecount")
            return Node::PageCount;
        if (lowerName == u"today")
            return Node::Today;
        return std::nullopt;
    }

    // A reference, not a copy: the text must live as long as the reader.
    const QString& m_text;
    qsizetype m_pos = 0;
    Token m_token;
    // How deep the reading is at the moment, as opposed to a node's height, which describes the
    // finished tree.
    int m_depth = 0;
};

bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}

// Numbers, Currency and dates as a double; text only when it reads as a number.
std::optional<double> number(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        // Dates take part in arithmetic as serial numbers, so a date plus 1 comes out as a number
        // and no longer as a date.
        return Db::toSerial(v.toDate());
    case QMetaType::QDateTime:
        return Db::toSerial(v.toDateTime());
    case QMetaType::Bool:
        // True is -1, so True = -1 holds and True + 1 gives 0.
        return v.toBool() ? -1.0 : 0.0;
    case QMetaType::QString: {
        // "Nan" and "Inf" are names as often as not: a text that reads as no finite number is
        // text, or "Nan" = 5 would hold.
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    default:
        break;
    }
    // Currency is registered at run time, so its type number cannot be a case of the switch above.
    if (v.typeId() == qMetaTypeId<Db::Currency>())
        return v.value<Db::Currency>().toDouble();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// For operands that must be numbers. Null reads as no number and would raise the error, so the
// callers deal with Null first.
double requireNumber(const QVariant& v, const QString& formula)
{
    const auto n = number(v);
    if (!n)
        throw talvora::Error(QStringLiteral("The formula %1 needs a number where it has \"%2\".")
                                 .arg(formula, displayText(v)),
                             ExpressionFault);
    return *n;
}

// Decides conditions: Null is false, a number is true unless it is 0, and a text has to read as a
// number, so "0" is false and "yes" raises an error.
bool truth(const QVariant& v, const QString& formula)
{
    if (isNull(v))
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return requireNumber(v, formula) != 0;
}

} // namespace

int compareValues(const QVariant& a, const QVariant& b)
{
    // Null sorts before all other values and equals another Null: a Null on the left gives 0 - 1 =
    // -1, two of them give 0. Comparisons in a formula do not get this far with a Null, as
    // binaryValue answers them earlier.
    if (isNull(a) || isNull(b))
        return int(!isNull(a)) - int(!isNull(b));
    // Two texts are compared as text even if both look like numbers, so "10" comes before "9".
    // With the number 10 against "9" the values decide, and 10 is greater.
    if (!isText(a) || !isText(b)) {
        const auto x = number(a), y = number(b);
        if (x && y)
            return *x < *y ? -1 : (*x > *y ? 1 : 0);
    }
    return displayText(a).compare(displayText(b), Qt::CaseInsensitive);
}

namespace {

int compare(const QVariant& a, const QVariant& b)
{
    return compareValues(a, b);
}

// How many values = tells apart, Null left out. = is no equivalence across kinds (9 = "9" and
// 9 = "9.0", yet "9" <> "9.0"), so values that = joins directly or through others count once:
// the one answer that no order of the rows changes. compareValues compares a pair by value
// when one side is no text and both read as numbers, else by the text they show without regard
// to case; the classes follow those two keys without comparing every pair.
int distinctCount(const QVariantList& values)
{
    const auto n = std::size_t(values.size());
    // Each value points to another of its class, or to itself when it represents the class. At
    // first each value is a class of its own.
    std::vector<std::size_t> parent(n);
    std::iota(parent.begin(), parent.end(), std::size_t(0));
    const auto root = [&parent](std::size_t i) {
        // Shortens the path while walking it, which keeps later lookups quick.
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    const auto join = [&](std::size_t a, std::size_t b) { parent[root(a)] = root(b); };
    // The first value of each key; a later one joins it.
    const auto meet = [&join](auto& firstOf, const auto& key, std::size_t i) {
        if (const auto found = firstOf.constFind(key); found != firstOf.cend())
            join(i, *found);
        else
            firstOf.insert(key, i);
    };
    QHash<double, std::size_t> byNumber; // numbers that are no text
    QHash<QString, std::size_t> byText;  // all others, by the text they show, case folded
    QSet<QString> textOnly;              // shown texts of values that no number compares with
    std::vector<std::optional<double>> numbers(n);
    std::vector<QString> shown(n);
    for (std::size_t i = 0; i < n; ++i) {
        const QVariant& v = values[qsizetype(i)];
        numbers[i] = number(v);
        shown[i] = displayText(v).toCaseFolded();
        // Numbers that are no text are grouped by value alone; the rest go by shown text. A text
        // such as "9" is grouped with its equals here and meets the number 9 only in the second
        // pass.
        if (!isText(v) && numbers[i]) {
            meet(byNumber, *numbers[i], i);
            continue;
        }
        meet(byText, shown[i], i);
        if (!numbers[i])
            textOnly.insert(shown[i]);
    }
    // Needs both tables complete, since a number may come before or after the text it equals. For
    // 9, "9" and "9.0" the first pass leaves three classes, and this one joins both texts to the
    // number, leaving one. Without the number 9, the two texts stay apart and count as two.
    for (std::size_t i = 0; i < n; ++i) {
        if (!numbers[i])
            continue;
        if (isText(values[qsizetype(i)])) {
            if (const auto found = byNumber.constFind(*numbers[i]); found != byNumber.cend())
                join(i, *found); // a number-like text and a number of its value
        } else if (textOnly.contains(shown[i])) {
            // True reads as the number -1, yet equals the text "True", which is no number and is
            // therefore compared by what is shown. The lookup finds an entry, because a text
            // enters textOnly only after it has entered byText.
            join(i, byText.value(shown[i])); // a number and a text showing the same
        }
    }
    int classes = 0;
    // Each class has exactly one member that is its own root.
    for (std::size_t i = 0; i < n; ++i)
        classes += root(i) == i ? 1 : 0;
    return classes;
}

QVariant evaluateNode(const Node& node, const Scope& scope, const QString& formula);

QVariant binaryValue(const Node& node, const Scope& scope, const QString& formula)
{
    const QString& op = node.op;
    // Both sides are worked out before the operator is looked at, so And and Or do not stop early:
    // an error on the right is raised even if the left side already decides.
    const QVariant a = evaluateNode(*node.args[0], scope, formula);
    const QVariant b = evaluateNode(*node.args[1], scope, formula);
    if (op == u"&") {
        // & treats a single Null as empty text, so "A" & Null is "A"; only two Nulls give Null.
        if (isNull(a) && isNull(b))
            return {};
        return displayText(a) + displayText(b);
    }
    if (op == u"And" || op == u"Or") {
        // Null counts as false here: a report prints what holds, not three-valued logic.
        const bool x = truth(a, formula), y = truth(b, formula);
        return op == u"And" ? (x && y) : (x || y);
    }
    // Null passes through arithmetic and comparisons alike. Null = Null is therefore Null, not
    // True, and counts as false when used as a condition.
    if (isNull(a) || isNull(b))
        return {};
    // Two texts are joined even when they look like numbers: "1" + "2" is "12", while "1" + 2 is
    // 3.
    if (op == u"+" && isText(a) && isText(b))
        return a.toString() + b.toString();
    if (op.size() == 1 && QStringLiteral("+-*/").contains(op[0])) {
        const double x = requireNumber(a, formula), y = requireNumber(b, formula);
        if (op == u"+")
            return x + y;
        if (op == u"-")
            return x - y;
        if (op == u"*")
            return x * y;
        if (y == 0)
            throw talvora::Error(QStringLiteral("The formula %1 divides by zero.").arg(formula),
                                 ExpressionFault);
        return x / y;
    }
    const int c = compare(a, b);
    if (op == u"=")
        return c == 0;
    if (op == u"<>")
        return c != 0;
    if (op == u"<")
        return c < 0;
    if (op == u">")
        return c > 0;
    if (op == u"<=")
        return c <= 0;
    return c >= 0;
}

// Works the operand out anew for each row of the scope and gathers the results. Rows where it is
// Null are left out: an Avg over 2, Null and 4 is 6 / 2 = 3. With no values left, Count and
// DistinctCount give 0 and the other totals Null.
QVariant totalValue(const Node& node, const Scope& scope, const QString& formula)
{
    double sum = 0;
    int count = 0;
    QVariant best;
    QVariantList seen; // DistinctCount
    scope.forEachRowInScope([&] {
        // Only Count can lack an operand; it counts the row whatever its fields hold.
        if (node.args.empty()) {
            ++count;
            return;
        }
        const QVariant v = evaluateNode(*node.args[0], scope, formula);
        if (isNull(v))
            return;
        ++count;
        // Values for DistinctCount are kept, because equality between kinds can be settled only
        // with all of them at hand. Min and Max keep the first of equal values, since a later one
        // has to be strictly smaller or greater.
        if (node.total == Aggregate::DistinctCount)
            seen.push_back(v);
        else if (node.total == Aggregate::Sum || node.total == Aggregate::Avg)
            sum += requireNumber(v, formula);
        else if (isNull(best) ||
                 (node.total == Aggregate::Min ? compare(v, best) < 0 : compare(v, best) > 0))
            best = v;
    });
    switch (node.total) {
    case Aggregate::Sum:
        return count ? QVariant(sum) : QVariant();
    case Aggregate::Count:
        return count;
    case Aggregate::Avg:
        return count ? QVariant(sum / count) : QVariant();
    case Aggregate::Min:
    case Aggregate::Max:
        return best;
    case Aggregate::DistinctCount:
        return distinctCount(seen);
    }
    return {};
}

QVariant callValue(const Node& node, const Scope& scope, const QString& formula)
{
    QVariantList args;
    args.reserve(qsizetype(node.args.size()));
    // All arguments are worked out before the function is chosen, IIf included: IIf(x = 0, 0, 1 /
    // x) still raises the division error when x is 0.
    for (const auto& arg : node.args)
        args.push_back(evaluateNode(*arg, scope, formula));
    const QString word = node.name.toLower();
    if (word == u"iif")
        return truth(args[0], formula) ? args[1] : args[2];
    if (word == u"isnull")
        return isNull(args[0]);
    if (word == u"format") {
        // Without a pattern Format gives the text the value shows anyway, but keeps Null as Null.
        if (args.size() == 1)
            return isNull(args[0]) ? QVariant() : QVariant(displayText(args[0]));
        return Db::jetFormat(args[0], displayText(args[1]));
    }
    // Comes after the built-in names, so a function supplied by the scope cannot replace IIf,
    // IsNull or Format. An unknown name is noticed only when the call is worked out, not when the
    // formula is read.
    const Function* function = scope.function(node.name);
    if (!function)
        throw talvora::Error(QStringLiteral("The formula %1 calls %2, which is not a function the "
                                            "report engine knows.")
                                 .arg(formula, node.name),
                             UnknownFunction);
    // The error is raised again with the formula in its message and its code unchanged, so callers
    // can still tell the kinds of failure apart.
    try {
        return (*function)(args);
    } catch (const talvora::Error& e) {
        // The function knows its value, not where the template uses it.
        throw talvora::Error(
            QStringLiteral("The formula %1 cannot be printed: %2").arg(formula, e.message()),
            e.code());
    }
}

QVariant evaluateNode(const Node& node, const Scope& scope, const QString& formula)
{
    switch (node.kind) {
    case Node::Constant:
        return node.value;
    case Node::Field:
        return scope.field(node.field);
    case Node::PageNumber:
        return scope.pageNumber();
    case Node::PageCount:
        return scope.pageCount();
    case Node::Today:
        return Clock::today();
    case Node::Negate: {
        const QVariant v = evaluateNode(*node.args[0], scope, formula);
        // The negative of Null is Null; requireNumber would refuse it.
        return isNull(v) ? QVariant() : QVariant(-requireNumber(v, formula));
    }
    case Node::Not:
        // Null counts as false, so Not Null is True.
        return !truth(evaluateNode(*node.args[0], scope, formula), formula);
    case Node::Binary:
        return binaryValue(node, scope, formula);
    case Node::Call:
        return callValue(node, scope, formula);
    case Node::Total:
        return totalValue(node, scope, formula);
    }
    return {};
}

// Walks the whole tree, totals and both branches of an IIf included, without working anything out.
// Fields come in reading order, and one that is used twice is listed twice. The flag is only ever
// set, so the caller has to start it at false.
void collect(const Node& node, std::vector<FieldRef>& fields, bool& pageCount)
{
    if (node.kind == Node::Field)
        fields.push_back(node.field);
    if (node.kind == Node::PageCount)
        pageCount = true;
    for (const auto& arg : node.args)
        collect(*arg, fields, pageCount);
}

} // namespace

Expression Expression::parse(const QString& text)
{
    Expression expression;
    // Kept beside the tree because errors raised while evaluating quote the formula as written.
    expression.m_text = text;
    expression.m_root = FormulaReader(text).whole();
    return expression;
}

QVariant Expression::evaluate(const Scope& scope) const
{
    // Follows m_root without a check, so the expression must come from parse.
    return evaluateNode(*m_root, scope, m_text);
}

std::vector<FieldRef> Expression::fields() const
{
    std::vector<FieldRef> fields;
    bool pageCount = false;
    collect(*m_root, fields, pageCount);
    return fields;
}

bool Expression::usesPageCount() const
{
    std::vector<FieldRef> fields;
    bool pageCount = false;
    collect(*m_root, fields, pageCount);
    return pageCount;
}

// The text form used for joining with &, for comparing texts and in error messages. Null gives an
// empty text.
QString displayText(const QVariant& value)
{
    if (isNull(value))
        return {};
    // Dates and truth values must be handled before the number test below, which would turn them
    // into a serial number and -1 or 0. Currency has no case here and is shown as a number.
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return Db::jetFormat(value, QStringLiteral("General Date")).toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        break;
    }
    if (const auto n = number(value))
        return Db::jetNumberText(*n);
    return value.toString();
}

} // namespace Report
