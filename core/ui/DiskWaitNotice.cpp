#include "core/ui/DiskWaitNotice.h"

#include "core/ui/BusyPointer.h"
#include "platform/base/LogCategories.h"
#include "platform/db/DiskWait.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <optional>

namespace {

void showWait(bool waiting)
{
    static QElapsedTimer waited;
    static std::optional<BusyPointer> busy;
    if (waiting) {
        waited.start();
        // Set at once on the display: no event is handled until the commit has ended.
        busy.emplace();
        return;
    }
    busy.reset();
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
