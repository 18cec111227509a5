/*
 * Both methods pass their arguments on in order and return Sha256's result unchanged.
 */
#include "core/cmd5.h"

#include "core/Sha256.h"

QString cmd5::SHA256(const QString& sMessage) const
{
    return Sha256::digest(sMessage);
}

bool cmd5::compareStrings(const QString& strToCompare, const QString& strOriginal) const
{
    return Sha256::matches(strToCompare, strOriginal);
}
