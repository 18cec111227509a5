#include "platform/db/JetRewriter.h"

#include "platform/db/JetStatementRewriter.h"

#include <QHash>

namespace Db {
namespace {

using Cache = QHash<QString, std::shared_ptr<const RewrittenStatement>>;

// Statements built with spliced values never repeat; the bound keeps them from piling up.
constexpr qsizetype kCacheLimit = 4096;

Cache& cache()
{
    static Cache entries;
    return entries;
}

QString cacheKey(const QString& jetSql, const RewriteOptions& options)
{
    if (options.rowidSources.isEmpty())
        return jetSql;
    return jetSql + QChar(0) + options.rowidSources.join(QChar(1));
}

} // namespace

std::shared_ptr<const RewrittenStatement> JetRewriter::rewrite(const QString& jetSql,
                                                               const RewriteOptions& options)
{
    const QString key = cacheKey(jetSql, options);
    Cache& entries = cache();
    if (const auto it = entries.constFind(key); it != entries.constEnd())
        return *it;
    auto result =
        std::make_shared<const RewrittenStatement>(Jet::StatementRewriter(jetSql, options).run());
    if (entries.size() >= kCacheLimit)
        entries.clear();
    entries.insert(key, result);
    return result;
}

void JetRewriter::clearCache()
{
    cache().clear();
}

} // namespace Db
