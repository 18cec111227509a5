// The shipped sample templates.
#include "platform/report/Samples.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The resource macro declares a function of the global namespace, so it is called from there.
static void loadSampleResources()
{
    Q_INIT_RESOURCE(report_samples);
}

namespace Report::Samples {

QStringList files()
{
    loadSampleResources();
    QStringList out;
    for (const QString& name :
         QDir(QStringLiteral(":/report-samples")).entryList(QDir::Files, QDir::Name))
        out << QStringLiteral(":/report-samples/") + name;
    return out;
}

QStringList installInto(const QString& folder)
{
    QStringList copied;
    QDir().mkpath(folder);
    for (const QString& file : files()) {
        const QString name = QFileInfo(file).fileName();
        const QString target = QDir(folder).filePath(name);
        if (QFileInfo::exists(target))
            continue;
        if (QFile::copy(file, target)) {
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                              QFile::ReadOther);
            copied << name;
        }
    }
    return copied;
}

} // namespace Report::Samples
