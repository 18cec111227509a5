/*
 * Installs a waiter in Db::WriteGate that turns a held-back write into a nested event loop. The
 * constructor hands over waitPainting() and the destructor an empty function, so the waiter lasts
 * as long as the object. Each wait polls its own condition every 15 ms, and the depth counter lets
 * only the outermost one build a notice.
 */
#include "core/ui/WriteWaitNotice.h"

#include "platform/base/LogCategories.h"
#include "platform/db/WriteGate.h"

#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <memory>

namespace {

// Waits within waits (a timer's write while a save waits) share the first one's notice.
int g_writeWaitDepth = 0;
// A QPointer turns null when the outermost wait destroys its notice, so hideShown() does nothing
// after that.
QPointer<QProgressDialog> g_shownWriteWaitNotice;

void waitPainting(const std::function<bool()>& decided)
{
    // A wait that is already decided returns before it touches the counter or flashes a notice.
    if (decided())
        return;
    std::unique_ptr<QProgressDialog> notice;
    if (g_writeWaitDepth++ == 0) {
        qCInfo(lcStartup) << "a write waits for the check of the whole database";
        // The null button text leaves out the cancel button, and the range 0 to 0 gives a busy bar
        // without a percentage.
        notice = std::make_unique<QProgressDialog>(WriteWaitNotice::text(), QString(), 0, 0);
        notice->setWindowTitle(QStringLiteral("Talvora"));
        // Nothing else is started meanwhile; the windows still paint.
        notice->setWindowModality(Qt::ApplicationModal);
        notice->setMinimumDuration(0);
        notice->show();
        g_shownWriteWaitNotice = notice.get();
    }
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(15);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (decided())
            loop.quit();
    });
    poll.start();
    loop.exec();
    --g_writeWaitDepth;
}

} // namespace

WriteWaitNotice::WriteWaitNotice()
{
    Db::WriteGate::setWaiter(&waitPainting);
}

WriteWaitNotice::~WriteWaitNotice()
{
    Db::WriteGate::setWaiter({});
}

void WriteWaitNotice::hideShown()
{
    if (g_shownWriteWaitNotice)
        g_shownWriteWaitNotice->hide();
}

QString WriteWaitNotice::text()
{
    return QStringLiteral("Talvora is still checking the school's file after the start. What you "
                          "saved is written as soon as the check has ended.");
}
