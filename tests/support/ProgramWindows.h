// The program's windows and saved queries registered as at start-up, for tests that open windows
// as the program does (menus, openers, WindowFactory); what was registered before comes back
// when it goes. Only for test programs that link every window library.
#pragma once

#include "billing/ui/BillingWindows.h"
#include "core/ui/ScreenFit.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "devices/ui/DevicesWindows.h"
#include "grading/GradingQueries.h"
#include "grading/ui/GradingWindows.h"
#include "lists/ui/SavedWindows.h"
#include "members/ui/MembersWindows.h"
#include "menus/ui/menusServices.h"
#include "recurrence/DaysOutOfContract.h"
#include "reports/ui/ReportsWindows.h"
#include "schedule/AttendMatrix.h"
#include "schedule/ClassFees.h"
#include "schedule/ui/ScheduleWindows.h"
#include "settings/ui/SettingsWindows.h"
#include "stock/StockQueries.h"
#include "stock/ui/StockWindows.h"

class ProgramWindows
{
public:
    ProgramWindows() : m_hooks(StartupHooks::hooks()), m_services(menus::services())
    {
        WindowFactory::reset();
        ListCode::installLayoutHooks();
        Members::registerWindows();
        Billing::registerWindows();
        Devices::registerWindows();
        Schedule::registerWindows();
        Grading::registerWindows();
        Stock::registerWindows();
        Settings::registerWindows();
        Reports::registerWindows();
        Attendance::registerContractQueries();
        Attendance::registerFeeQueries();
        Attendance::registerMonthQueries();
        Grading::registerQueries();
        Stock::registerQueries();
        ScreenFit::installForApplication();
    }
    ~ProgramWindows()
    {
        ScreenFit::uninstallForApplication();
        WindowFactory::reset();
        menus::services() = m_services;
        StartupHooks::hooks() = m_hooks;
    }
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

private:
    StartupHooks::Hooks m_hooks;
    menus::Services m_services;
};
