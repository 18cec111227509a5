#include "platform/db/JetStatementRewriter.h"

#include "platform/db/DbError.h"
#include "platform/db/JetExpressionRewrites.h"
#include "platform/db/JetTokenRewrites.h"
#include "platform/db/NativeSelect.h"
#include "platform/db/SqlNames.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace Db::Jet {
namespace {

constexpr size_t npos = size_t(-1);

struct Range
{
    size_t begin;
    size_t end;
};

// The comma-separated items of [begin, end).
std::vector<Range> splitItems(const Nodes& level, size_t begin, size_t end)
{
    std::vector<Range> items;
    size_t start = begin;
    for (size_t i = begin; i <= end; ++i) {
        if (i == end || level[i].isOp(u",")) {
            if (i > start)
                items.push_back({start, i});
            start = i + 1;
        }
    }
    return items;
}

// Where an item's "AS alias" starts, or its end when it has none.
size_t aliasStart(const Nodes& level, Range item)
{
    if (item.end - item.begin >= 3 && level[item.end - 2].isWord(u"as") &&
        level[item.end - 1].isNameLike()) {
        return item.end - 2;
    }
    return item.end;
}

bool isColumnName(const Node& n)
{
    if (n.isType(Token::Type::Name))
        return true;
    return n.isType(Token::Type::Word) && !n.tok.generated && !isJetKeyword(n.tok.value.toLower());
}

// "t.col" or "col" in [begin, end): the column name, or empty.
QString columnReference(const Nodes& level, size_t begin, size_t end, QString* qualifier = nullptr)
{
    if (end - begin == 1 && isColumnName(level[begin]))
        return level[begin].tok.value;
    if (end - begin == 3 && level[begin].isNameLike() && level[begin + 1].isOp(u".") &&
        isColumnName(level[begin + 2])) {
        if (qualifier)
            *qualifier = level[begin].tok.value;
        return level[begin + 2].tok.value;
    }
    return {};
}

// Sum([amount]) is named "SumOfamount".
QString aggregateName(const Nodes& level, size_t begin, size_t end)
{
    static const char* const aggregates[] = {"Sum",  "Avg",   "Count",  "Min", "Max", "First",
                                             "Last", "StDev", "StDevP", "Var", "VarP"};
    if (end - begin != 2 || !level[begin].isType(Token::Type::Word) || !level[begin + 1].group)
        return {};
    const Nodes& args = level[begin + 1].kids;
    const QString column = columnReference(args, 0, args.size());
    if (column.isEmpty())
        return {};
    for (const char* aggregate : aggregates) {
        if (level[begin].isWord(QString::fromLatin1(aggregate)))
            return QString::fromLatin1(aggregate) + QLatin1String("Of") + column;
    }
    return {};
}

bool isJoinWord(const Node& n)
{
    return n.isWord(u"join");
}

// Any JOIN, comma or parenthesised join in [begin, end).
bool hasJoin(const Nodes& level, size_t begin, size_t end)
{
    for (size_t i = begin; i < end && i < level.size(); ++i) {
        const Node& n = level[i];
        if (isJoinWord(n) || n.isOp(u","))
            return true;
        if (n.group && !n.startsWithWord(u"select") && hasJoin(n.kids, 0, n.kids.size()))
            return true;
    }
    return false;
}

size_t findWord(const Nodes& level, QStringView word, size_t from)
{
    for (size_t i = from; i < level.size(); ++i) {
        if (level[i].isWord(word))
            return i;
    }
    return npos;
}

// Replaces earlier aliases used as plain names in [begin, end) by their expressions.
void substituteAliases(Nodes& level, size_t begin, size_t end, const QHash<QString, Nodes>& aliases)
{
    for (size_t i = begin; i < end && i < level.size(); ++i) {
        Node& n = level[i];
        if (n.group) {
            if (!n.startsWithWord(u"select"))
                substituteAliases(n.kids, 0, n.kids.size(), aliases);
            continue;
        }
        if (!n.isNameLike() || n.tok.generated)
            continue;
        if (n.isType(Token::Type::Word) && isJetKeyword(n.tok.value.toLower()))
            continue;
        const auto it = aliases.constFind(n.tok.value.toLower());
        if (it == aliases.constEnd())
            continue;
        const bool dotted =
            (i > 0 && level[i - 1].isOp(u".")) || (i + 1 < level.size() && level[i + 1].isOp(u"."));
        const bool call = i + 1 < level.size() && level[i + 1].group;
        if (dotted || call)
            continue;
        Nodes expression = *it;
        expression.front().setSpaceBefore(false);
        n = Node::parens(std::move(expression), n.spaceBefore());
    }
}

} // namespace

struct StatementRewriter::Clauses
{
    size_t into = npos;
    size_t from = npos;
    size_t where = npos;
    size_t group = npos;
    size_t having = npos;
    size_t order = npos;
    size_t limit = npos;
    size_t end = 0; // the core's end: its size, or a UNION

    size_t listEnd() const
    {
        return std::min({into, from, where, group, having, order, limit, end});
    }
    size_t fromEnd() const { return std::min({where, group, having, order, limit, end}); }
};

StatementRewriter::StatementRewriter(const QString& jetSql, const RewriteOptions& options)
    : m_sql(jetSql), m_options(options)
{}

RewrittenStatement StatementRewriter::run()
{
    QList<Token> tokens = tokenize(m_sql);
    const QSet<QString> parameters = stripStatementFrame(tokens, m_sql);
    if (tokens.isEmpty())
        throw DbError(QStringLiteral("The SQL statement is empty."), 1, m_sql);
    rewriteTokens(tokens, parameters, m_sql);
    Nodes top = buildTree(tokens, m_sql);
    rewriteIsNull(top);

    const Node& first = top.front();
    const bool isUpdate = first.isWord(u"update");
    if (first.isWord(u"select"))
        processSelect(top, 0, true);
    else if (first.isWord(u"delete"))
        processDelete(top);
    else if (first.isWord(u"update"))
        processUpdate(top);
    else if (first.isWord(u"insert"))
        processInsert(top);
    else if (first.group)
        processLevel(top);
    else
        notSupported(first.tok.value, m_sql);
    if (!m_options.rowidSources.isEmpty() && !m_out.shape.isSelect)
        throw DbError(QStringLiteral("Only a SELECT can carry rowid columns."), 1, m_sql);

    rewriteConcat(top, m_sql);
    rewriteCollation(top, isUpdate);

    m_out.sql = serialize(top);
    if (m_out.shape.isSelect)
        m_out.shape.fromClause = fromClauseText(top);
    if (!m_out.intoTable.isEmpty()) {
        if (m_out.intoFile.isEmpty())
            m_out.kind = RewrittenStatement::Kind::SelectIntoMain;
        else if (m_out.intoFormat.isEmpty())
            m_out.kind = RewrittenStatement::Kind::SelectIntoFile;
        else
            m_out.kind = RewrittenStatement::Kind::SelectIntoFormat;
    }
    return m_out;
}

StatementRewriter::Clauses StatementRewriter::findClauses(const Nodes& core, size_t begin) const
{
    Clauses c;
    c.end = core.size();
    auto note = [](size_t& slot, size_t i) {
        if (slot == npos)
            slot = i;
    };
    for (size_t i = begin; i < core.size(); ++i) {
        const Node& n = core[i];
        const bool by = i + 1 < core.size() && core[i + 1].isWord(u"by");
        if (n.isWord(u"union")) {
            c.end = i;
            break;
        }
        if (n.isWord(u"into"))
            note(c.into, i);
        else if (n.isWord(u"from"))
            note(c.from, i);
        else if (n.isWord(u"where"))
            note(c.where, i);
        else if (n.isWord(u"group") && by)
            note(c.group, i);
        else if (n.isWord(u"having"))
            note(c.having, i);
        else if (n.isWord(u"order") && by)
            note(c.order, i);
        else if (n.isWord(u"limit") && n.tok.generated)
            note(c.limit, i);
    }
    return c;
}

void StatementRewriter::processLevel(Nodes& level)
{
    if (!level.empty() && level.front().isWord(u"select")) {
        processSelect(level, 0, false);
        return;
    }
    for (Node& n : level) {
        if (n.group)
            processLevel(n.kids);
    }
}

void StatementRewriter::processSelect(Nodes& level, size_t start, bool top)
{
    std::vector<Nodes> cores(1);
    std::vector<Nodes> separators;
    for (size_t i = start; i < level.size(); ++i) {
        if (level[i].isWord(u"union")) {
            Nodes separator;
            separator.push_back(std::move(level[i]));
            if (i + 1 < level.size() && level[i + 1].isWord(u"all"))
                separator.push_back(std::move(level[++i]));
            separators.push_back(std::move(separator));
            cores.emplace_back();
        } else {
            cores.back().push_back(std::move(level[i]));
        }
    }
    level.erase(level.begin() + long(start), level.end());

    const bool compound = cores.size() > 1;
    for (size_t k = 0; k < cores.size(); ++k) {
        if (!cores[k].empty() && cores[k].front().isWord(u"select"))
            processCore(cores[k], top && k == 0, compound);
        else
            processLevel(cores[k]);
        for (Node& n : cores[k])
            level.push_back(std::move(n));
        if (k < separators.size()) {
            for (Node& n : separators[k])
                level.push_back(std::move(n));
        }
    }
}

void StatementRewriter::processCore(Nodes& core, bool describe, bool compound)
{
    size_t i = 1;
    bool distinctRow = false;
    std::optional<Node> topCount;
    while (i < core.size()) {
        if (core[i].isWord(u"distinct") || core[i].isWord(u"all")) {
            ++i;
        } else if (core[i].isWord(u"distinctrow")) {
            distinctRow = true;
            core.erase(core.begin() + long(i));
        } else if (core[i].isWord(u"top")) {
            if (i + 1 >= core.size() || !core[i + 1].isType(Token::Type::Number) ||
                core[i + 1].tok.text.contains(QLatin1Char('.'))) {
                notSupported(QStringLiteral("TOP without a whole number"), m_sql);
            }
            if (i + 2 < core.size() && core[i + 2].isWord(u"percent"))
                notSupported(QStringLiteral("TOP ... PERCENT"), m_sql);
            topCount = core[i + 1];
            core.erase(core.begin() + long(i), core.begin() + long(i) + 2);
        } else {
            break;
        }
    }
    const size_t listBegin = i;

    Clauses clauses = findClauses(core, listBegin);
    if (clauses.into != npos) {
        if (!describe)
            notSupported(QStringLiteral("SELECT ... INTO inside another statement"), m_sql);
        takeInto(core, clauses.into);
        clauses = findClauses(core, listBegin);
    }
    const size_t listEnd = clauses.listEnd();

    QList<FromSource> sources;
    if (clauses.from != npos)
        sources = parseSources(core, clauses.from + 1, clauses.fromEnd());
    if (distinctRow && sources.size() != 1)
        notSupported(QStringLiteral("DISTINCTROW over a join"), m_sql);

    if (describe) {
        m_out.shape.isSelect = true;
        m_out.shape.sources = sources;
        describeItems(core, listBegin, listEnd);
    }
    reuseAliases(core, listBegin, listEnd);
    if (describe && !m_options.rowidSources.isEmpty()) {
        if (compound)
            notSupported(QStringLiteral("an updatable UNION"), m_sql);
        appendRowids(core, listEnd);
    }
    if (topCount) {
        if (compound)
            notSupported(QStringLiteral("TOP in a UNION"), m_sql);
        Node count = *topCount;
        count.tok.generated = true;
        count.setSpaceBefore(true);
        core.push_back(Node::word(QStringLiteral("LIMIT"), true));
        core.push_back(std::move(count));
    }
    for (Node& n : core) {
        if (n.group)
            processLevel(n.kids);
    }
}

void StatementRewriter::takeInto(Nodes& core, size_t into)
{
    size_t j = into + 1;
    if (j >= core.size() || !core[j].isNameLike())
        throw DbError(QStringLiteral("Syntax error in SELECT ... INTO: no table name."), 1, m_sql);
    if (j + 1 < core.size() && core[j + 1].isOp(u"."))
        notSupported(QStringLiteral("SELECT ... INTO a qualified table"), m_sql);
    m_out.intoTable = core[j].tok.value;
    ++j;
    if (j < core.size() && core[j].isWord(u"in")) {
        if (j + 1 >= core.size() || !core[j + 1].isType(Token::Type::String))
            notSupported(QStringLiteral("SELECT ... INTO ... IN without a file name"), m_sql);
        m_out.intoFile = core[j + 1].tok.value;
        j += 2;
        if (j < core.size() && core[j].isType(Token::Type::String)) {
            m_out.intoFormat = core[j].tok.value;
            ++j;
        }
        if (j < core.size() && core[j].isType(Token::Type::Name))
            notSupported(QStringLiteral("IN with a [connect] string"), m_sql);
    }
    core.erase(core.begin() + long(into), core.begin() + long(j));
}

void StatementRewriter::processDelete(Nodes& top)
{
    for (Node& n : top) {
        if (n.group)
            processLevel(n.kids);
    }
    // DELETE * FROM t is DELETE FROM t.
    if (top.size() > 2 && top[1].isOp(u"*") && top[2].isWord(u"from"))
        top.erase(top.begin() + 1);

    const bool qualifiedStar = top.size() > 4 && top[1].isNameLike() && top[2].isOp(u".") &&
                               top[3].isOp(u"*") && top[4].isWord(u"from");
    if (!qualifiedStar) {
        if (top.size() > 1 && top[1].isWord(u"from")) {
            const size_t where = findWord(top, u"where", 2);
            if (hasJoin(top, 2, where == npos ? top.size() : where))
                notSupported(QStringLiteral("DELETE from a join without naming the table"), m_sql);
        }
        return;
    }

    // DELETE q.* FROM <joins> [WHERE w] deletes the rows of q's table that the join selects.
    const QString qualifier = top[1].tok.value;
    const size_t where = findWord(top, u"where", 5);
    const QList<FromSource> sources = parseSources(top, 5, where == npos ? top.size() : where);
    QString table;
    for (const FromSource& s : sources) {
        if (sameName(s.qualifier(), qualifier) && !s.name.isEmpty()) {
            table = s.name;
            break;
        }
    }
    if (table.isEmpty()) {
        throw DbError(QStringLiteral("The query deletes rows of '%1', which its FROM clause does "
                                     "not name.")
                          .arg(qualifier),
                      1, m_sql);
    }
    Nodes select;
    select.push_back(Node::word(QStringLiteral("SELECT"), false));
    select.push_back(Node::name(qualifier, true));
    select.push_back(Node::op(QStringLiteral("."), false));
    select.push_back(Node::word(QStringLiteral("rowid"), false));
    for (size_t i = 4; i < top.size(); ++i)
        select.push_back(std::move(top[i]));
    Node deleteWord = std::move(top[0]);
    top.clear();
    top.push_back(std::move(deleteWord));
    top.push_back(Node::word(QStringLiteral("FROM"), true));
    top.push_back(Node::name(table, true));
    top.push_back(Node::word(QStringLiteral("WHERE"), true));
    top.push_back(Node::word(QStringLiteral("rowid"), true));
    top.push_back(Node::word(QStringLiteral("IN"), true));
    top.push_back(Node::parens(std::move(select), true));
}

void StatementRewriter::processUpdate(Nodes& top)
{
    const size_t set = findWord(top, u"set", 1);
    if (hasJoin(top, 1, set == npos ? top.size() : set))
        notSupported(QStringLiteral("UPDATE with a join"), m_sql);
    for (Node& n : top) {
        if (n.group)
            processLevel(n.kids);
    }
}

void StatementRewriter::processInsert(Nodes& top)
{
    if (top.size() > 3 && top[1].isWord(u"into") && top[3].isWord(u"in"))
        notSupported(QStringLiteral("INSERT INTO ... IN"), m_sql);
    const size_t select = findWord(top, u"select", 1);
    for (size_t i = 0; i < top.size() && i < select; ++i) {
        if (top[i].group)
            processLevel(top[i].kids);
    }
    if (select != npos)
        processSelect(top, select, false);
}

QList<FromSource> StatementRewriter::parseSources(Nodes& level, size_t begin, size_t end)
{
    QList<FromSource> sources;
    bool expectSource = true;
    size_t i = begin;
    while (i < end) {
        Node& n = level[i];
        if (!expectSource) {
            if (n.isOp(u",") || isJoinWord(n))
                expectSource = true;
            ++i;
            continue;
        }
        expectSource = false;
        if (n.group) {
            ++i;
            if (n.startsWithWord(u"select")) {
                FromSource s;
                i = parseAlias(level, i, end, s.alias);
                sources.append(s);
            } else {
                sources += parseSources(n.kids, 0, n.kids.size());
            }
            continue;
        }
        if (!n.isNameLike()) {
            ++i;
            continue;
        }
        FromSource s;
        s.name = n.tok.value;
        ++i;
        if (i + 1 < end && level[i].isOp(u".") && level[i + 1].isNameLike() && !n.tok.generated) {
            // [file].[table]: the file is attached as jet_src for the statement.
            useSourceFile(n.tok.value);
            n = Node::word(QLatin1String(RewrittenStatement::kSourceAlias), n.spaceBefore());
            s.name = level[i + 1].tok.value;
            i += 2;
        }
        i = parseAlias(level, i, end, s.alias);
        sources.append(s);
    }
    return sources;
}

size_t StatementRewriter::parseAlias(const Nodes& level, size_t i, size_t end, QString& alias) const
{
    if (i + 1 < end && level[i].isWord(u"as") && level[i + 1].isNameLike()) {
        alias = level[i + 1].tok.value;
        return i + 2;
    }
    if (i < end && level[i].isNameLike() &&
        !(level[i].isType(Token::Type::Word) && isJetKeyword(level[i].tok.value.toLower()))) {
        alias = level[i].tok.value;
        return i + 1;
    }
    return i;
}

void StatementRewriter::useSourceFile(const QString& file)
{
    if (!m_out.sourceFile.isEmpty() && m_out.sourceFile != file)
        notSupported(QStringLiteral("sources in several database files"), m_sql);
    m_out.sourceFile = file;
}

void StatementRewriter::describeItems(const Nodes& core, size_t begin, size_t end)
{
    int expressions = 0;
    for (const Range& item : splitItems(core, begin, end)) {
        SelectItem it;
        const size_t exprEnd = aliasStart(core, item);
        if (exprEnd < item.end)
            it.alias = core[item.end - 1].tok.value;
        const size_t length = exprEnd - item.begin;
        QString qualifier;
        const QString column = columnReference(core, item.begin, exprEnd, &qualifier);
        if (length == 1 && core[item.begin].isOp(u"*")) {
            it.kind = SelectItem::Kind::Star;
        } else if (length == 3 && core[item.begin].isNameLike() &&
                   core[item.begin + 1].isOp(u".") && core[item.begin + 2].isOp(u"*")) {
            it.kind = SelectItem::Kind::QualifiedStar;
            it.qualifier = core[item.begin].tok.value;
        } else if (!column.isEmpty()) {
            it.kind = SelectItem::Kind::Column;
            it.qualifier = qualifier;
            it.column = column;
            it.jetName = it.alias.isEmpty() ? column : it.alias;
        } else {
            it.kind = SelectItem::Kind::Expression;
            it.jetName = it.alias;
            if (it.jetName.isEmpty())
                it.jetName = aggregateName(core, item.begin, exprEnd);
            if (it.jetName.isEmpty())
                it.jetName = QStringLiteral("Expr%1").arg(1000 + expressions++);
        }
        m_out.shape.items.append(it);
    }
}

void StatementRewriter::reuseAliases(Nodes& core, size_t begin, size_t end)
{
    QHash<QString, Nodes> aliases;
    for (const Range& item : splitItems(core, begin, end)) {
        const size_t exprEnd = aliasStart(core, item);
        if (!aliases.isEmpty())
            substituteAliases(core, item.begin, exprEnd, aliases);
        if (exprEnd < item.end && exprEnd > item.begin) {
            aliases.insert(core[item.end - 1].tok.value.toLower(),
                           Nodes(core.begin() + long(item.begin), core.begin() + long(exprEnd)));
        }
    }
}

void StatementRewriter::appendRowids(Nodes& core, size_t at)
{
    Nodes extra;
    for (const QString& q : m_options.rowidSources) {
        extra.push_back(Node::op(QStringLiteral(","), false));
        extra.push_back(Node::name(q, true));
        extra.push_back(Node::op(QStringLiteral("."), false));
        extra.push_back(Node::word(QStringLiteral("rowid"), false));
        extra.push_back(Node::word(QStringLiteral("AS"), true));
        Token alias;
        alias.type = Token::Type::Other;
        alias.value = hiddenRowidName(q);
        alias.text = quoteIdentifier(alias.value);
        alias.spaceBefore = true;
        alias.generated = true;
        extra.push_back(Node::of(alias));
    }
    core.insert(core.begin() + long(at), std::make_move_iterator(extra.begin()),
                std::make_move_iterator(extra.end()));
}

QString StatementRewriter::fromClauseText(const Nodes& top) const
{
    const Clauses clauses = findClauses(top, 1);
    if (clauses.from == npos)
        return {};
    return serialize(top, clauses.from + 1, clauses.fromEnd()).trimmed();
}

} // namespace Db::Jet
