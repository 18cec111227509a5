/*
 * Connects the reports code to the rest of the program by filling shared registries: window kinds,
 * menu services, run steps, extract writers and a start-up hook. Registration has to come before
 * the first command or report run that uses them, because an empty slot has nothing to call.
 * Placing files in the home folder is kept apart as a function handed to the hook, to be run later
 * in the start-up.
 */
#include "reports/ui/ReportsWindows.h"

#include "core/HomeFolder.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "menus/ui/menusServices.h"
#include "platform/grid/Grid.h"
#include "platform/report/Samples.h"
#include "reports/ExtractWriters.h"
#include "reports/PackageExport.h"
#include "reports/PackageImport.h"
#include "reports/QueryModelInstall.h"
#include "reports/ui/MailMerge.h"
#include "reports/ui/ReportDataExport.h"
#include "reports/ui/ReportRun.h"
#include "reports/ui/frmReport.h"
#include "reports/ui/frmReports.h"

namespace Reports {

void registerWindows()
{
    // The report definition window; its kind enables the report-edit commands.
    WindowFactory::registerKind(ReportKind, [] { return new frmReport; });
    // The report library; its kind enables Settings > Reports.
    WindowFactory::registerKind(ReportsKind, [] { return new frmReports; });
    menus::Services& services = menus::services();
    // runreport is overloaded, so its plain address would be ambiguous here; the lambda selects
    // the version with four arguments. printlist and desticonindex can be assigned directly.
    services.runreport = [](const QString& key, QWidget* window, ReportParameterSource& parameters,
                            bool directPrint) {
        reporting::runreport(key, window, parameters, directPrint);
    };
    services.printlist = &reporting::printlist;
    services.desticonindex = &reporting::desticonindex;
    services.exportreports = [](Grid* libraryTree) {
        if (libraryTree)
            DataExchange::exportreports(*libraryTree);
    };
    services.importreports = [](Grid* libraryTree) {
        if (!libraryTree)
            return;
        // The import gets its refresh as a callback and so needs to know nothing of windows. The
        // broadcast goes to the windows that are ReportLibraryListeners, which then refill their
        // lists.
        DataExchange::importreports(*libraryTree, [] {
            WindowFactory::broadcast<ReportLibraryListener>(
                [](ReportLibraryListener& library) { library.refill_reports(); });
        });
    };
    services.restorequerymodel = &QueryModelInstall::restoreDelivered;
    // These fill the slots that runreport and dispatch test before use; an empty one ends the run
    // with an error message.
    reporting::runSteps().merge = &reporting::runmerge;
    reporting::runSteps().exportdata = &reporting::exportdata;
    ExtractWriters::registerAll();
    reporting::runSteps().prompt = &frmReport::promptForRun;
    StartupHooks::hooks().installHomeFiles = &installHomeFiles;
}

void installHomeFiles()
{
    QueryModelInstall::installIfMissing();
    // The samples a school may start its own templates from.
    Report::Samples::installInto(HomeFolder::filePath(QStringLiteral("reports")));
}

} // namespace Reports
