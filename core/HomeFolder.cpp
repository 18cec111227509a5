/*
 * The environment variable is read again at each call, and one that is set but empty counts as not
 * set, both for path() and for isNamed().
 */
#include "core/HomeFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace HomeFolder {
namespace {
const char kVariable[] = "TALVORA_HOME";
} // namespace

QString path()
{
    QString dir = qEnvironmentVariable(kVariable);
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
              QStringLiteral("/Corvessa/Talvora");
    } else if (QDir::isRelativePath(dir)) {
        dir = QDir::current().absoluteFilePath(dir);
        // Once written back the value is absolute, so later calls pass this branch by.
        qputenv(kVariable, QDir::cleanPath(dir).toLocal8Bit());
    }
    QDir().mkpath(dir);
    return QDir::cleanPath(dir);
}

QString filePath(const QString& name)
{
    return QDir(path()).filePath(name);
}

bool isNamed()
{
    return !qEnvironmentVariableIsEmpty(kVariable);
}

} // namespace HomeFolder
