#include "core/DatabaseFileWatch.h"

#include "core/Dialogs.h"
#include "core/Session.h"
#include "platform/db/Connection.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>
#include <memory>

namespace DatabaseFileWatch {
namespace {

struct FileWatchState
{
    std::unique_ptr<QTimer> timer; // the slow look for what the system does not tell of
    std::unique_ptr<QTimer> soon;  // a look shortly after the system told of a change
    std::unique_ptr<QFileSystemWatcher> changes;
    std::unique_ptr<QFileSystemWatcher> logChanges; // the log's writes, for the listener only
    bool told = false;
    int looks = 0;

    void stop()
    {
        for (QTimer* t : {timer.get(), soon.get()}) {
            if (t)
                t->stop();
        }
        changes.reset();
        logChanges.reset();
    }
};

std::function<void(Change)>& changeListener()
{
    static std::function<void(Change)> listener;
    return listener;
}

void tellListener(Change change = Change::Written)
{
    if (const auto& listener = changeListener())
        listener(change);
}

// The log is made again after the last connection let it go: watched whenever it is there.
void watchLog(QFileSystemWatcher& logChanges, const QString& log)
{
    if (logChanges.files().isEmpty() && QFileInfo::exists(log))
        logChanges.addPath(log);
}

FileWatchState& fileWatchState()
{
    return Session::current().part<FileWatchState>();
}

} // namespace

void setChangeListener(std::function<void(Change)> listener)
{
    changeListener() = std::move(listener);
}

QString movedNotice(Db::AtPath now)
{
    return Db::whatBecameOfTheFile(now) +
           (now == Db::AtPath::Nothing
                ? QStringLiteral(". Nothing more is saved in this session. Close Talvora and "
                                 "start it again once the school's file is back in its place.")
                : QStringLiteral(". Nothing more is saved in this session, so that the file now "
                                 "there stays as it was put there. Close Talvora and start it "
                                 "again to work with that file."));
}

QString holdLostNotice()
{
    return QStringLiteral("Talvora lost its hold on the school's file while it was open (its "
                          "locks on the file were dropped, or its journals taken away): what "
                          "another program saves now could be undone by Talvora's next save. "
                          "Nothing more is saved in this session. Close Talvora and start it "
                          "again; then type again what was not saved.");
}

QString journalsKeptNotice(const QString& file)
{
    return QStringLiteral("Another program still has the old file's journals (%1-wal and "
                          "%1-shm) open, so Talvora left them where they are: close that "
                          "program before anything opens the school's file again.")
        .arg(QDir::toNativeSeparators(file));
}

void start(Db::Connection& connection)
{
    FileWatchState& w = fileWatchState();
    if (w.timer)
        return;
    w.timer = std::make_unique<QTimer>();
    w.timer->setInterval(Interval);
    QObject::connect(w.timer.get(), &QTimer::timeout, w.timer.get(), [&connection] {
        if (!look(connection))
            tellListener();
    });
    w.timer->start();
    w.soon = std::make_unique<QTimer>();
    w.soon->setSingleShot(true);
    w.soon->setInterval(AfterChange);
    QObject::connect(w.soon.get(), &QTimer::timeout, w.soon.get(),
                     [&connection] { look(connection); });
    // Inotify watches a path without opening what it names: the file and its journals stay
    // SQLite's alone. The folder tells of the file or a journal replaced, moved or removed; the
    // file itself of its removal, and of its writes, which the listener hears of. A file reached
    // through a link has its journals beside the file the link names, where SQLite keeps them: that
    // folder is watched too.
    const QFileInfo file(connection.path());
    const QFileInfo named(connection.sqlitePath());
    w.changes = std::make_unique<QFileSystemWatcher>();
    QStringList watched{file.absolutePath(), file.absoluteFilePath()};
    if (named.absolutePath() != file.absolutePath())
        watched << named.absolutePath();
    w.changes->addPaths(watched);
    // The log's writes (another program storing rows, or this one) are no reason for a look:
    // only the listener hears of them.
    const QString log = named.absoluteFilePath() + QStringLiteral("-wal");
    w.logChanges = std::make_unique<QFileSystemWatcher>();
    watchLog(*w.logChanges, log);
    const auto lookSoon = [soon = w.soon.get()] {
        if (!soon->isActive())
            soon->start();
        tellListener();
    };
    QObject::connect(w.changes.get(), &QFileSystemWatcher::directoryChanged, w.soon.get(),
                     [lookSoon, logChanges = w.logChanges.get(), log] {
                         watchLog(*logChanges, log);
                         lookSoon();
                     });
    QObject::connect(w.changes.get(), &QFileSystemWatcher::fileChanged, w.soon.get(), lookSoon);
    QObject::connect(w.logChanges.get(), &QFileSystemWatcher::fileChanged, w.logChanges.get(),
                     [logChanges = w.logChanges.get(), log] {
                         watchLog(*logChanges, log);
                         tellListener();
                     });
    tellListener(Change::Opened);
}

int looksTaken()
{
    return fileWatchState().looks;
}

bool look(Db::Connection& connection)
{
    ++fileWatchState().looks;
    if (!connection.isOpen())
        return false;
    if (!connection.fileMoved()) {
        // A stat of the log's length; the file itself is not opened.
        if (QFileInfo(connection.sqlitePath() + QStringLiteral("-wal")).size() > 0)
            connection.emptyLog();
        return false;
    }
    FileWatchState& w = fileWatchState();
    w.stop();
    if (!w.told) {
        w.told = true;
        const bool holdLost = connection.fileLoss() == Db::Connection::FileLoss::HoldLost;
        QString notice = holdLost ? holdLostNotice() : movedNotice(connection.atPath());
        if (connection.journalsKept())
            notice += QLatin1Char(' ') + journalsKeptNotice(connection.sqlitePath());
        Dialogs::provider().message(
            {QStringLiteral("Talvora"), notice, Dialogs::Icon::Warning, Dialogs::Ok});
    }
    return true;
}

} // namespace DatabaseFileWatch
