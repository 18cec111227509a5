#include "core/ui/DiskWaitNotice.h"

#include "platform/base/LogCategories.h"
#include "platform/db/DiskWait.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>

namespace {

void showWait(bool waiting)
{
    static QElapsedTimer waited;
    if (waiting) {
        waited.start();
        // Set at once on the display: no event is handled until the commit has ended.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    qCInfo(lcDb) << "a save waited" << waited.elapsed() + DiskWaitNotice::After.count()
                 << "ms for the disk";
}

} // namespace

DiskWaitNotice::DiskWaitNotice()
{
    Db::DiskWait::setNotice(&showWait, After);
}

DiskWaitNotice::~DiskWaitNotice()
{
    Db::DiskWait::setNotice({}, {});
}
