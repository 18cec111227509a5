/*
 * While an instance lives, a save that outlasts After runs showWait, which holds a BusyPointer
 * until the wait ends.
 */
#include "core/ui/DiskWaitNotice.h"

#include "core/ui/BusyPointer.h"
#include "platform/base/LogCategories.h"
#include "platform/db/DiskWait.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

namespace {

void showWait(const std::function<void()>& awaitEnd)
{
    QElapsedTimer waited;
    waited.start();
    {
        const BusyPointer busy;
        awaitEnd();
    }
    // Adds the delay before this call: 200 ms timed here is logged as 250.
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
