/*
 * Keeps the registered queries in one process-wide map, with each access made under a single
 * mutex. Keys are lower-cased on the way in and on lookup, while the stored query keeps its name
 * as written.
 */
#include "platform/db/NamedQueries.h"

#include <QHash>
#include <mutex>

namespace Db::NamedQueries {
namespace {
QHash<QString, NamedQuery>& registry()
{
    static QHash<QString, NamedQuery> map;
    return map;
}

// Windows add their queries while work apart may be looking one up.
std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

void add(const QString& name, const QString& sql, const QStringList& parameters)
{
    const std::lock_guard guard(registryLock());
    registry().insert(name.toLower(), NamedQuery{name, sql, parameters});
}

void remove(const QString& name)
{
    const std::lock_guard guard(registryLock());
    registry().remove(name.toLower());
}

std::optional<NamedQuery> find(const QString& name)
{
    const std::lock_guard guard(registryLock());
    const auto it = registry().constFind(name.toLower());
    if (it == registry().constEnd())
        return std::nullopt;
    // The copy is made while the lock is still held, so a later add or remove cannot change what
    // the caller got.
    return *it;
}

} // namespace Db::NamedQueries
