// What Devices::registerWindows() installs, taken away again by the tests that call it.
#pragma once

#include "core/CashDrawer.h"
#include "core/ui/ScanCodeList.h"
#include "core/ui/ScanPicker.h"
#include "core/ui/StartupHooks.h"
#include "devices/commports.h"

inline void forgetDevicesRegistration()
{
    StartupHooks::reset();
    CashDrawer::setOpener({});
    ScanPickers::registerFactory({});
    ScanCodeLists::registerFactory({});
    commports::setEnrolmentFactory({});
}
