/*
 * Narrows a file's permissions to its owner; the path overload hands an unopened QFile to the
 * other, which logs a refusal.
 */
#include "platform/base/PrivateFile.h"

#include "platform/base/LogCategories.h"

#include <QFile>

namespace PrivateFile {

bool restrict(QFileDevice& file)
{
    if (file.setPermissions(OwnerOnly))
        return true;
    qCWarning(lcDb).noquote() << "The file" << file.fileName()
                              << "could not be made private:" << file.errorString();
    return false;
}

bool restrict(const QString& path)
{
    QFile file(path);
    return restrict(file);
}

} // namespace PrivateFile
