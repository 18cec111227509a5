// Rewrites one Jet statement: the token and expression rewrites, and the statement shapes
// (TOP, DISTINCTROW, SELECT ... INTO ... IN, [file].[table] sources, DELETE t.* FROM joins,
// UPDATE with joins, select-list alias reuse), and describes the top-level select list.
#pragma once

#include "platform/db/JetRewriter.h"
#include "platform/db/JetSyntaxTree.h"

namespace Db::Jet {

class StatementRewriter
{
public:
    StatementRewriter(const QString& jetSql, const RewriteOptions& options);
    RewrittenStatement run();

private:
    struct Clauses;
    Clauses findClauses(const Nodes& core, size_t begin) const;

    void processLevel(Nodes& level);
    void processSelect(Nodes& level, size_t start, bool top);
    void processCore(Nodes& core, bool describe, bool compound);
    void takeInto(Nodes& core, size_t into);
    void processDelete(Nodes& top);
    void processUpdate(Nodes& top);
    void processInsert(Nodes& top);

    QList<FromSource> parseSources(Nodes& level, size_t begin, size_t end);
    size_t parseAlias(const Nodes& level, size_t i, size_t end, QString& alias) const;
    void useSourceFile(const QString& file);

    void describeItems(const Nodes& core, size_t begin, size_t end);
    void reuseAliases(Nodes& core, size_t begin, size_t end);
    void appendRowids(Nodes& core, size_t at);
    QString fromClauseText(const Nodes& top) const;

    QString m_sql;
    RewriteOptions m_options;
    RewrittenStatement m_out;
};

} // namespace Db::Jet
