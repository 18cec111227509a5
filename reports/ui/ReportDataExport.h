// The data export of a report without a template: its extracts written into a file the user
// names, as a database (with the arts and pictures beside them), a workbook, text or an HTML
// page, the format chosen by the file's ending.
#pragma once

#include <QString>

class QWidget;
class cReportTables;

namespace reporting {

// Asks for the file and writes each extract into it by SELECT ... INTO ... IN. Nothing is
// touched until the format is known; the output is made beside the target and takes its place
// only when whole. A failing statement leaves the target as it was and is raised to the caller.
void exportdata(const QString& name, cReportTables& extracts, QWidget* caller);

} // namespace reporting
