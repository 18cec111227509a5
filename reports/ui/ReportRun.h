// Running a stored report for the window it is run from: its template found, its prompt asked,
// its parameters filled in by that window, and its output made by the preview (".rpt"), the
// mail merge (".doc", ".rtf") or the data export (no template). Beside it the destination
// icons of the library and Print menus, and the printing of a window's list.
#pragma once

#include "core/ui/ReportParameters.h"

#include <QPixmap>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <concepts>
#include <functional>
#include <memory>

class Grid;
class cReportTables;

namespace reporting {

// Steps of the road that other parts of the reports subsystem fill in; a run that needs a step
// nobody installed ends with a message naming it.
struct RunSteps
{
    // The run-time prompt: may change the extracts, the template and the e-mail field for this
    // run; 0 ends the run.
    std::function<int(QWidget* caller, const QString& key, const QString& name,
                      cReportTables& extracts, QString& file, QVariant& email)>
        prompt;
    // The mail merge of a Word template with its one extract's SQL.
    std::function<void(const QString& key, const QString& name, const QString& templatePath,
                       const QString& sql, bool directPrint, const QVariant& email)>
        merge;
    // The data export of a report without a template.
    std::function<void(const QString& name, cReportTables& extracts, QWidget* caller)> exportdata;
};
RunSteps& runSteps();

// Runs the report of that key for `window`, whose `parameters` answer the report's
// placeholders (the window itself). directPrint: no prompt, preview or progress. A key without
// a live report does nothing. Errors of the run are shown titled with the report's name and
// logged; nothing half made is left.
void runreport(const QString& key, QWidget* window, ReportParameterSource& parameters,
               bool directPrint);
// A window that answers report parameters; no other can be handed a report to run.
template <class Window>
requires std::derived_from<Window, QWidget> && std::derived_from<Window, ReportParameterSource>
void runreport(const QString& key, Window* caller, bool directPrint)
{
    runreport(key, caller, *caller, directPrint);
}
// A new preview of the report, shown unless it printed directly or could not be set up.
void previewreport(const QString& key, const QString& name, const QString& templatePath,
                   std::shared_ptr<cReportTables> extracts, bool directPrint,
                   const QString& emailField);

// The destination kind's picture and its index in the shared menu icons; none (-1) for the
// empty kind.
QPixmap desticon(const QString& file, const QVariant& email);
int desticonindex(const QString& file, const QVariant& email);

// Prints the list as it is shown (its visible columns with their captions, its shown rows in
// order) after the print dialog; nothing when the dialog is cancelled.
void printlist(Grid* grid);

} // namespace reporting
