#include "devices/ui/DevicesWindows.h"

#include "core/ui/ScanCodeList.h"
#include "core/ui/ScanPicker.h"
#include "core/ui/StartupHooks.h"
#include "devices/commports.h"
#include "devices/ui/ScanAquire.h"
#include "devices/ui/dlgaddscan.h"
#include "devices/ui/frmback.h"
#include "devices/ui/scancodectl.h"

#include <QApplication>
#include <QPointer>

namespace Devices {
namespace {
QPointer<frmback>& background()
{
    static QPointer<frmback> window;
    return window;
}
} // namespace

void registerWindows()
{
    ScanPickers::registerFactory([](QWidget* parent) { return new ScanAquire(parent); });
    ScanCodeLists::registerFactory([](QWidget* parent) { return new scancodectl(parent); });
    commports::setEnrolmentFactory(makeScanEnrolment);
    auto& h = StartupHooks::hooks();
    h.createBackgroundWindow = []() -> QWidget* {
        if (!background())
            background() = new frmback;
        return background();
    };
    h.startBackgroundTimers = [] {
        if (background())
            background()->startTimers();
    };
    h.autocheckupdates = [] {
        if (background())
            background()->autocheckupdates();
    };
}

} // namespace Devices
