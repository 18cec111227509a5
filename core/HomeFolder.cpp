#include "core/HomeFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace HomeFolder {

QString path()
{
    QString dir = qEnvironmentVariable("TALVORA_HOME");
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
              QStringLiteral("/Corvessa/Talvora");
    }
    QDir().mkpath(dir);
    return QDir::cleanPath(dir);
}

QString filePath(const QString& name)
{
    return QDir(path()).filePath(name);
}

} // namespace HomeFolder
