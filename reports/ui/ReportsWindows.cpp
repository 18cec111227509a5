#include "reports/ui/ReportsWindows.h"

#include "core/HomeFolder.h"
#include "menus/ui/menusServices.h"
#include "platform/report/Samples.h"
#include "reports/ui/MailMerge.h"
#include "reports/ui/ReportRun.h"

namespace Reports {

void registerWindows()
{
    menus::Services& services = menus::services();
    services.runreport = &reporting::runreport;
    services.printlist = &reporting::printlist;
    services.desticonindex = &reporting::desticonindex;
    reporting::runSteps().merge = &reporting::runmerge;
    // The samples a school may start its own templates from.
    Report::Samples::installInto(HomeFolder::filePath(QStringLiteral("reports")));
}

} // namespace Reports
