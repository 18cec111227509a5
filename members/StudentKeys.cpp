#include "members/StudentKeys.h"

#include "core/DBCalls.h"

#include <QUuid>

namespace StudentKeys {

QString temporaryRequestKey()
{
    return QLatin1Char('_') + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString sqlParam(const QString& name, const QString& field, const QString& memberKey,
                 const QString& familyKey, const QString& artKey)
{
    const auto equals = [&](const QString& key) {
        return QStringLiteral("((%1) = '%2')").arg(field, DBCalls::sqlquote(key));
    };
    if (name == QLatin1String("Student"))
        return equals(memberKey);
    if (name == QLatin1String("Family"))
        return equals(familyKey);
    if (name == QLatin1String("Art"))
        return equals(artKey);
    return QStringLiteral("(True)");
}

} // namespace StudentKeys
