/*
 * Puts the query model built into the program, with its version file, into the reports folder.
 * There are two ways in: a silent install that keeps a model already there, and a restore that
 * asks first and then overwrites. Both take the bytes from the Qt resources and hand them to the
 * same writer. When they write, they make the folder first, then the version, then the model, and
 * stop at the first step that fails.
 */
#include "reports/QueryModelInstall.h"

#include "core/Dialogs.h"
#include "core/HomeFolder.h"
#include "platform/base/LogCategories.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace QueryModelInstall {
namespace {

const QString ModelFileName = QStringLiteral("dbstruct.dbs");
// structversion builds this name as modelPath() plus ".version", so the two must change together.
const QString VersionFileName = QStringLiteral("dbstruct.dbs.version");

QByteArray builtIn(const QString& name)
{
    QFile file(QStringLiteral(":/querymodel/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// QSaveFile writes to a temporary file and replaces the target only at commit(), so a failed write
// leaves the earlier file whole. A short write counts as a failure too, and the unfinished file is
// dropped when `file` goes out of scope.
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
    // The model file alone decides: a version file without a model does not stop the install and
    // is overwritten.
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

void restoreDelivered()
{
    const QString title = QStringLiteral("Restore Query Model");
    // Any answer but Yes returns before the folder or either file is touched.
    if (Dialogs::ask({title,
                      QStringLiteral("The query model in the reports folder will be replaced by "
                                     "the one delivered with Talvora. Report extracts built on "
                                     "fields of the model you have now may no longer open in the "
                                     "query panel. Restore the delivered query model?"),
                      Dialogs::Icon::Question, Dialogs::Yes | Dialogs::No, Dialogs::No}) !=
        Dialogs::Yes)
        return;
    const QString folder = HomeFolder::filePath(QStringLiteral("reports"));
    const QDir dir(folder);
    const bool restored = QDir().mkpath(folder) &&
                          writeModelFile(dir.filePath(VersionFileName), deliveredVersion()) &&
                          writeModelFile(dir.filePath(ModelFileName), deliveredModel());
    if (restored) {
        qCInfo(lcReports) << "The delivered query model was restored into" << folder;
        Dialogs::ask({title, QStringLiteral("The delivered query model is in place again."),
                      Dialogs::Icon::Information, Dialogs::Ok});
    } else {
        Dialogs::ask({title,
                      QStringLiteral("The delivered query model could not be written to %1. "
                                     "Check that you may write to that folder.")
                          .arg(QDir::toNativeSeparators(folder)),
                      Dialogs::Icon::Critical, Dialogs::Ok});
    }
}

} // namespace QueryModelInstall
