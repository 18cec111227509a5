// Installs the reports subsystem into the program: the report road of the Print menus and the
// scheduled class reports with its data export and the writers of its workbooks, text and pages,
// the printing of lists, the destination icons, the report package export, the report
// definition window and the report library; the start-up puts the query model and the sample
// templates into the home folder's reports folder once the school's file is open.
#pragma once

namespace Reports {

void registerWindows();
// The query model and the sample templates in the home folder's reports folder.
void installHomeFiles();

} // namespace Reports
