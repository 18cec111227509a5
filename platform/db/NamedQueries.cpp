#include "platform/db/NamedQueries.h"

#include <QHash>

namespace Db::NamedQueries {
namespace {
QHash<QString, NamedQuery>& registry()
{
    static QHash<QString, NamedQuery> map;
    return map;
}
} // namespace

void add(const QString& name, const QString& sql, const QStringList& parameters)
{
    registry().insert(name.toLower(), NamedQuery{name, sql, parameters});
}

void remove(const QString& name)
{
    registry().remove(name.toLower());
}

std::optional<NamedQuery> find(const QString& name)
{
    const auto it = registry().constFind(name.toLower());
    if (it == registry().constEnd())
        return std::nullopt;
    return *it;
}

} // namespace Db::NamedQueries
