// Printing a report's pages on a printer or into a PDF file.
#include "reports/ui/ReportPrinter.h"

#include "core/ui/QtDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

namespace ReportPrinter {

bool isPdfFile(const QString& printerName)
{
    return printerName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) &&
           QDir::isAbsolutePath(printerName);
}

bool exists(const QString& printerName)
{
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
    const QString model = QPrinterInfo::printerInfo(printerName).makeAndModel();
    return model.isEmpty() ? QStringLiteral("cups") : model;
}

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
    page.printer = choice.outputFile.isEmpty() ? choice.printerName : choice.outputFile;
    page.orientation = QPageLayout::Orientation(choice.orientation);
    page.paper = QPageSize::PageSizeId(choice.pageSize);
    page.paperSource = choice.paperSource;
    page.duplex = choice.duplex;
}

void print(const Report::Document& pages, const Report::PageSetup& page)
{
    QPrinter printer(QPrinter::HighResolution);
    Dialogs::setUpPrinter(printer, choiceOf(page));
    printer.setDocName(pages.title());
    pages.print(printer);
}

} // namespace ReportPrinter
