// Where a report's pages go: the printer named in its page setup (the system's default printer
// when none is named), or a PDF file when the name is the path of one. Printer names and the
// codes of the printer dialogs meet here.
#pragma once

#include "core/Dialogs.h"
#include "platform/report/Document.h"
#include "platform/report/PageSetup.h"

#include <functional>

class QPagedPaintDevice;

namespace ReportPrinter {

// Whether a printer name is a PDF file to print into.
bool isPdfFile(const QString& printerName);
// Whether the printer exists on this computer (a PDF file's folder counts as one).
bool exists(const QString& printerName);
// The make and model of a printer, "cups" when it gives none, "pdf" for a PDF file, "?" for
// no printer.
QString driverName(const QString& printerName);

Dialogs::PrinterChoice choiceOf(const Report::PageSetup& page);
void applyChoice(const Dialogs::PrinterChoice& choice, Report::PageSetup& page);

// Paints through `paint` on the chosen printer, or into the chosen PDF file, which is written
// whole or left as it was. Raises talvora::Error when the output cannot be made.
void printOn(const Dialogs::PrinterChoice& choice, const QString& title,
             const std::function<void(QPagedPaintDevice&)>& paint);

// Prints every page on the page setup's printer; raises talvora::Error when it cannot.
void print(const Report::Document& pages, const Report::PageSetup& page);

} // namespace ReportPrinter
