#include "platform/db/JetRewriter.h"

#include "platform/db/JetStatementRewriter.h"
#include "platform/db/LruCache.h"

namespace Db {
namespace {

using Cache = LruCache<std::shared_ptr<const RewrittenStatement>>;

// Statements built with spliced values never repeat; the bound keeps them from piling up
// while the texts in daily use stay.
constexpr std::size_t kCacheLimit = 4096;

// A thread's own, so that work on a connection apart needs no lock.
Cache& cache()
{
    thread_local Cache entries(kCacheLimit);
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
    if (const auto* found = entries.find(key))
        return *found;
    auto result =
        std::make_shared<const RewrittenStatement>(Jet::StatementRewriter(jetSql, options).run());
    entries.insert(key, result);
    return result;
}

void JetRewriter::clearCache()
{
    cache().clear();
}

} // namespace Db
