/*
 * Fills the start-up hooks, then registers each subsystem's windows, then the saved queries, all
 * in one call that main() makes after installing the dialogs and the keyring and before
 * Routines::startup(), so that the start-up finds everything in place.
 */
#include "app/ProgramParts.h"

#include "billing/ui/BillingWindows.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/help.h"
#include "devices/ui/DevicesWindows.h"
#include "grading/GradingQueries.h"
#include "grading/ui/GradingWindows.h"
#include "lists/mLocale.h"
#include "lists/ui/SavedWindows.h"
#include "members/ui/MembersWindows.h"
#include "recurrence/DaysOutOfContract.h"
#include "reports/ui/ReportsWindows.h"
#include "schedule/AttendMatrix.h"
#include "schedule/ClassFees.h"
#include "schedule/ui/ScheduleWindows.h"
#include "settings/ui/SettingsWindows.h"
#include "stock/StockQueries.h"
#include "stock/ui/StockWindows.h"

namespace Program {

void registerParts()
{
    // The lambda only stores the call: mLocale::initLocale() runs when the hook is invoked, not
    // while the parts are being registered.
    StartupHooks::hooks().initLocale = [] { mLocale::initLocale(); };
    ListCode::installLayoutHooks();
    help::installHooks();
    Members::registerWindows();
    Billing::registerWindows();
    Devices::registerWindows();
    Schedule::registerWindows();
    Grading::registerWindows();
    Stock::registerWindows();
    Settings::registerWindows();
    Reports::registerWindows();
    // Saved parameter queries that the subsystems open by name.
    Attendance::registerContractQueries();
    Attendance::registerFeeQueries();
    Attendance::registerMonthQueries();
    Grading::registerQueries();
    Stock::registerQueries();
}

} // namespace Program
