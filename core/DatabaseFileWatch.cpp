#include "core/DatabaseFileWatch.h"

#include "core/Dialogs.h"
#include "core/Session.h"
#include "platform/db/Connection.h"

#include <QFileInfo>
#include <QTimer>
#include <memory>

namespace DatabaseFileWatch {
namespace {

struct FileWatchState
{
    std::unique_ptr<QTimer> timer;
    bool told = false;
};

FileWatchState& fileWatchState()
{
    return Session::current().part<FileWatchState>();
}

} // namespace

QString movedNotice()
{
    return QStringLiteral("The school's file was replaced, deleted or copied over while Talvora "
                          "was open. "
                          "Nothing more is saved in this session, so that the file now there "
                          "stays as it was put there. Close Talvora and start it again to work "
                          "with that file.");
}

QString holdLostNotice()
{
    return QStringLiteral("Another program opened the school's file while Talvora was open, and "
                          "Talvora lost its hold on the file: what another program saves now "
                          "could be undone by Talvora's next save. Nothing more is saved in this "
                          "session. Close Talvora and start it again; then type again what was "
                          "not saved.");
}

void start(Db::Connection& connection)
{
    FileWatchState& w = fileWatchState();
    if (w.timer)
        return;
    w.timer = std::make_unique<QTimer>();
    w.timer->setInterval(Interval);
    QObject::connect(w.timer.get(), &QTimer::timeout, w.timer.get(),
                     [&connection] { look(connection); });
    w.timer->start();
}

bool look(Db::Connection& connection)
{
    if (!connection.isOpen())
        return false;
    if (!connection.fileMoved()) {
        // A stat of the log's length; the file itself is not opened.
        if (QFileInfo(connection.path() + QStringLiteral("-wal")).size() > 0)
            connection.emptyLog();
        return false;
    }
    FileWatchState& w = fileWatchState();
    if (w.timer)
        w.timer->stop();
    if (!w.told) {
        w.told = true;
        const bool holdLost = connection.fileLoss() == Db::Connection::FileLoss::HoldLost;
        Dialogs::provider().message({QStringLiteral("Talvora"),
                                     holdLost ? holdLostNotice() : movedNotice(),
                                     Dialogs::Icon::Warning, Dialogs::Ok});
    }
    return true;
}

} // namespace DatabaseFileWatch
