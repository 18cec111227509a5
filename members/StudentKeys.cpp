/*
 * Makes placeholder keys from random UUIDs and maps three parameter names to conditions built by
 * ReportParams. Nothing is kept between calls.
 */
#include "members/StudentKeys.h"

#include "core/ReportParams.h"

#include <QUuid>

namespace StudentKeys {

QString temporaryRequestKey()
{
    return QLatin1Char('_') + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString sqlParam(const QString& name, const QString& field, const QString& memberKey,
                 const QString& familyKey, const QString& artKey)
{
    if (name == QLatin1String("Student"))
        return ReportParams::equals(field, memberKey);
    if (name == QLatin1String("Family"))
        return ReportParams::equals(field, familyKey);
    if (name == QLatin1String("Art"))
        return ReportParams::equals(field, artKey);
    // An unknown name, "student" in lower case included, restricts nothing.
    return ReportParams::all();
}

} // namespace StudentKeys
