/*
 * Keeps one process-wide table of export writers. Registering, removing and looking up all build
 * their key with formatKey, so spellings that differ in case, outer spaces or trailing semicolons
 * reach the same entry.
 */
#include "platform/db/IntoWriters.h"

#include <QHash>

namespace Db {
namespace {
QHash<QString, IntoWriter>& writers()
{
    static QHash<QString, IntoWriter> map;
    return map;
}

QString formatKey(const QString& format)
{
    QString key = format.trimmed().toLower();
    while (key.endsWith(QLatin1Char(';')))
        key.chop(1);
    return key.trimmed();
}
} // namespace

void registerIntoWriter(const QString& format, IntoWriter writer)
{
    writers().insert(formatKey(format), std::move(writer));
}

void unregisterIntoWriter(const QString& format)
{
    writers().remove(formatKey(format));
}

IntoWriter intoWriter(const QString& format)
{
    return writers().value(formatKey(format));
}

} // namespace Db
