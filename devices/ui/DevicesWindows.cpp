#include "devices/ui/DevicesWindows.h"

#include "core/ui/StartupHooks.h"
#include "devices/ui/frmback.h"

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
