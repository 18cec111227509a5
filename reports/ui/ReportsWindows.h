// Installs the reports subsystem into the program: the report road of the Print menus and the
// scheduled class reports, the printing of lists, the destination icons, and the sample
// templates in the home folder's reports folder, the report definition window and the report
// library.
#pragma once

namespace Reports {

void registerWindows();

} // namespace Reports
