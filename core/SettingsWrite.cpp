/*
 * Replaces the settings file as a whole instead of changing it in place. write() copies the live
 * settings into a scratch store under a draft name, applies the caller's change there, then
 * renames the result and reads it back under a second name to compare the two key by key. Only a
 * copy that matches and has been flushed is renamed over the target. After a failure the target is
 * left alone, the stages are removed and the user is told.
 */
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/SettingsStore.h"
#include "platform/base/LogCategories.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace SettingsStore {
namespace {

using Snapshot = QMap<QString, QVariant>;

Snapshot snapshotOf(const QSettings& settings)
{
    Snapshot values;
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

// A number written comes back as text; anything else as it was written.
bool sameValue(const QVariant& written, const QVariant& read)
{
    if (written.metaType() == read.metaType())
        return written == read;
    return written.toString() == read.toString();
}

bool sameSnapshot(const Snapshot& written, const Snapshot& read)
{
    // QMap keeps its keys sorted, so this finds lost and extra keys whatever order allKeys() gave
    // them in.
    if (written.keys() != read.keys())
        return false;
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        if (!sameValue(it.value(), read.value(it.key())))
            return false;
    }
    return true;
}

bool onDisk(const QString& path)
{
    // fsync() flushes the file whichever descriptor wrote it, so a fresh read-only one is enough.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// A name no settings object of this process has used, so that reading it reads the disk.
QString freshName(const QString& target)
{
    // The counter keeps apart names made in the same millisecond, as write() asks for two in a
    // row.
    static int counter = 0;
    return QStringLiteral("%1.%2-%3-%4.new")
        .arg(target)
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(++counter);
}

struct FailureTold
{
    bool told = false;
};

void tellOnce(const QString& target)
{
    // The flag is set before the dialog opens, so a failure while it is still showing opens no
    // second one.
    if (std::exchange(Session::current().part<FailureTold>().told, true))
        return;
    Dialogs::inform(QStringLiteral("Settings"),
                    QStringLiteral("Talvora could not write its settings to '%1': the settings "
                                   "saved before are kept, and the change is lost when Talvora "
                                   "ends. Free some space on the disk that holds that file, or "
                                   "check the permissions of the file and its folder.")
                        .arg(QDir::toNativeSeparators(target)),
                    Dialogs::Icon::Warning);
}

} // namespace

QString filePath()
{
    return open()->fileName();
}

bool write(const std::function<void(QSettings&)>& change)
{
    const QString target = filePath();
    QDir().mkpath(QFileInfo(target).absolutePath());
    // The scratch store uses up the draft name, so the check needs another. Both lie beside the
    // target, which keeps the last rename within one folder.
    const QString draft = freshName(target);
    const QString sealed = freshName(target);
    Snapshot wanted;
    bool ok = true;
    {
        const auto live = open();
        QSettings scratch(draft, QSettings::IniFormat);
        for (const QString& key : live->allKeys())
            scratch.setValue(key, live->value(key));
        change(scratch);
        // A group the change left open would hide the others.
        while (!scratch.group().isEmpty())
            scratch.endGroup();
        // Taken before sync(), so it holds what the file should contain.
        wanted = snapshotOf(scratch);
        scratch.sync();
        ok = scratch.status() == QSettings::NoError;
    }
    // Nothing to write makes no file.
    if (ok && wanted.isEmpty() && !QFile::exists(draft))
        ok = QFile(draft).open(QIODevice::WriteOnly);
    ok = ok && QFile::rename(draft, sealed);
    if (ok) {
        const QSettings check(sealed, QSettings::IniFormat);
        ok = check.status() == QSettings::NoError && sameSnapshot(wanted, snapshotOf(check));
    }
    // The rename brings in a new file with its own permissions, so the old file's are copied
    // first.
    if (ok && QFile::exists(target))
        QFile::setPermissions(sealed, QFile::permissions(target));
    // ::rename() replaces an existing target in one step, which QFile::rename() refuses to do.
    ok =
        ok && onDisk(sealed) &&
        ::rename(QFile::encodeName(sealed).constData(), QFile::encodeName(target).constData()) == 0;
    // After success both names are already gone; after a failure this clears the stage left
    // behind.
    QFile::remove(draft);
    QFile::remove(sealed);
    if (ok)
        return true;
    qCWarning(lcRegistry).noquote() << "the settings could not be written to" << target
                                    << "; the file keeps the settings saved before";
    tellOnce(target);
    return false;
}

} // namespace SettingsStore
