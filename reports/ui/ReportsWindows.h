// Installs the reports subsystem into the program: the report road of the Print menus and the
// scheduled class reports with its data export and the writers of its workbooks, text and pages,
// the printing of lists, the destination icons, the sample templates in the home folder's
// reports folder, the report package export, the report definition window and the report
// library.
#pragma once

namespace Reports {

void registerWindows();

} // namespace Reports
