/*
 * Plugs this subsystem into hooks and factories declared elsewhere, so that start-up code can
 * create and drive its windows through stored functions. One background window is shared by the
 * hooks through background(): createBackgroundWindow makes it, and the timer and update hooks do
 * nothing while it does not exist. Creation therefore has to come before those two. Once the
 * timers are started, the window also receives the job that runs the scheduled reports.
 */
#include "devices/ui/DevicesWindows.h"

#include "core/CashDrawer.h"
#include "core/DBCalls.h"
#include "core/ui/EventGuard.h"
#include "core/ui/ScanCodeList.h"
#include "core/ui/ScanPicker.h"
#include "core/ui/StartupHooks.h"
#include "devices/ScheduledReports.h"
#include "devices/cTessory.h"
#include "devices/commports.h"
#include "devices/pos.h"
#include "devices/ui/ScanAquire.h"
#include "devices/ui/dlgaddscan.h"
#include "devices/ui/frmback.h"
#include "devices/ui/scancodectl.h"
#include "menus/ui/menusServices.h"
#include "platform/base/Clock.h"
#include "platform/base/LogCategories.h"

#include <QApplication>
#include <QPointer>

namespace Devices {
namespace {
QPointer<frmback>& background()
{
    // A guarded pointer goes null when the window is deleted elsewhere, so the hooks see it as
    // missing and the next create makes a new one.
    static QPointer<frmback> window;
    return window;
}

// The scheduled class reports run with the background window as their caller.
void runScheduledReports()
{
    ScheduledReports::runDue(DBCalls::gConn(), Clock::today(),
                             [](const QString& report, bool directPrint) {
                                 // The runner is looked up afresh for each report, and a report is
                                 // passed over when none is set. The background window must exist
                                 // here, since it is dereferenced as the caller.
                                 if (const auto& run = menus::services().runreport)
                                     run(report, background(), *background(), directPrint);
                             });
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
    // Runs once the login window has gone: when members log in, no report runs before a login.
    h.startBackgroundTimers = [] {
        if (!background())
            return;
        background()->startTimers();
        // Tested once, when the timers start: the report service must be registered by then, or
        // the window gets no reports job.
        if (menus::services().runreport)
            background()->setReportsJob(&runScheduledReports);
    };
    h.autocheckupdates = [] {
        if (background())
            background()->autocheckupdates();
    };
    h.loadCashDrawer = [] { pos::loadCashDrawer(); };
    // Scans check members in only once someone has logged in.
    h.startScanLinks = [] {
        EventGuard::runLogged(lcDevices(), QStringLiteral("connecting to the scan servers"),
                              [] { cTessory::shared().connect2Tessory(); });
    };
    CashDrawer::setOpener([] { pos::openCashDrawer(); });
}

} // namespace Devices
