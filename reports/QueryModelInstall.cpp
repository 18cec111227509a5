#include "reports/QueryModelInstall.h"

#include "core/HomeFolder.h"
#include "platform/base/LogCategories.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace QueryModelInstall {
namespace {

const QString ModelFileName = QStringLiteral("dbstruct.dbs");
const QString VersionFileName = QStringLiteral("dbstruct.dbs.version");

QByteArray builtIn(const QString& name)
{
    QFile file(QStringLiteral(":/querymodel/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeModelFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    qCWarning(lcReports) << "The query model file" << path
                         << "could not be written:" << file.errorString();
    return false;
}

} // namespace

QString modelPath()
{
    return HomeFolder::filePath(QStringLiteral("reports")) + QLatin1Char('/') + ModelFileName;
}

QByteArray deliveredModel()
{
    return builtIn(ModelFileName);
}

QByteArray deliveredVersion()
{
    return builtIn(VersionFileName);
}

bool installIfMissing(const QString& folder)
{
    const QDir dir(folder);
    if (dir.exists(ModelFileName))
        return true;
    if (!QDir().mkpath(folder)) {
        qCWarning(lcReports) << "The reports folder" << folder << "could not be made.";
        return false;
    }
    // The version first: a model is never left without the version it came with.
    return writeModelFile(dir.filePath(VersionFileName), deliveredVersion()) &&
           writeModelFile(dir.filePath(ModelFileName), deliveredModel());
}

bool installIfMissing()
{
    return installIfMissing(HomeFolder::filePath(QStringLiteral("reports")));
}

} // namespace QueryModelInstall
