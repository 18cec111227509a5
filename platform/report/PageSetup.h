// The paper a report is laid out for and the printer it goes to unless someone chooses another.
#pragma once

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

namespace Report {

struct PageSetup
{
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{15, 15, 15, 15}; // mm
    // The printer's name; empty for the system's default printer.
    QString printer;
    // QPrinter::PaperSource and QPrinter::DuplexMode values (this library draws no widgets and
    // so does not link the print support that declares them): 6 is automatic paper, 0 no duplex.
    int paperSource = 6;
    int duplex = 0;

    QPageLayout pageLayout() const
    {
        return QPageLayout(QPageSize(paper), orientation, margins, QPageLayout::Millimeter);
    }
};

} // namespace Report
