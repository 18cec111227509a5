// Printing a report's pages on a printer or into a PDF file.
#include "reports/ui/ReportPrinter.h"

#include "core/ui/QtDialogs.h"
#include "platform/report/WholePdf.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

namespace ReportPrinter {

// Both tests are needed. A printer may itself be called "Office.pdf", so a name counts as a file
// when it is a full path as well, such as "/home/me/out.pdf".
bool isPdfFile(const QString& printerName)
{
    return printerName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) &&
           QDir::isAbsolutePath(printerName);
}

bool exists(const QString& printerName)
{
    // The file itself need not exist yet, because printing creates it.
    if (isPdfFile(printerName))
        return QFileInfo(printerName).absoluteDir().exists();
    return QPrinterInfo::availablePrinterNames().contains(printerName);
}

QString driverName(const QString& printerName)
{
    if (printerName.isEmpty())
        return QStringLiteral("?");
    if (isPdfFile(printerName))
        return QStringLiteral("pdf");
    // A name the system does not know gives an empty printer info, so it is answered with "cups"
    // just like a printer that reports no model.
    const QString model = QPrinterInfo::printerInfo(printerName).makeAndModel();
    return model.isEmpty() ? QStringLiteral("cups") : model;
}

// The page setup keeps one string for both kinds of target, while the dialog has a field for each.
// The string goes into the matching field and the other keeps its default; applyChoice turns this
// back.
Dialogs::PrinterChoice choiceOf(const Report::PageSetup& page)
{
    Dialogs::PrinterChoice choice;
    (isPdfFile(page.printer) ? choice.outputFile : choice.printerName) = page.printer;
    choice.orientation = int(page.orientation);
    choice.pageSize = int(page.paper);
    choice.paperSource = page.paperSource;
    choice.duplex = page.duplex;
    return choice;
}

void applyChoice(const Dialogs::PrinterChoice& choice, Report::PageSetup& page)
{
    // The output file wins when both fields are filled. When both are empty the page is left
    // without a printer, a state changePrinterSettings tests for.
    page.printer = choice.outputFile.isEmpty() ? choice.printerName : choice.outputFile;
    page.orientation = QPageLayout::Orientation(choice.orientation);
    page.paper = QPageSize::PageSizeId(choice.pageSize);
    page.paperSource = choice.paperSource;
    page.duplex = choice.duplex;
}

void printOn(const Dialogs::PrinterChoice& choice, const QString& title,
             const std::function<void(QPagedPaintDevice&)>& paint)
{
    // Set up for a PDF file as well, since the writer below takes its page layout and resolution
    // from this printer.
    QPrinter printer(QPrinter::HighResolution);
    Dialogs::setUpPrinter(printer, choice);
    printer.setDocName(title);
    if (choice.outputFile.isEmpty()) {
        paint(printer);
        return;
    }
    // The PDF printer's paper and margins, on a writer whose every byte is checked.
    Report::writeWholePdf(choice.outputFile, title, printer.pageLayout(), printer.resolution(),
                          paint);
}

void print(const Report::Document& pages, const Report::PageSetup& page)
{
    printOn(choiceOf(page), pages.title(), [&](QPagedPaintDevice& device) { pages.print(device); });
}

} // namespace ReportPrinter
