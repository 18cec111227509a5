// The report engine's entry point: a template opened for a run.
//
//   Report::Report report = Report::Report::open(path);     // raises talvora::Error
//   for (const auto& t : report.tables())                   // the report's and sub-reports'
//       t.part->bind(t.index, recordsetFor(t.location));    // each reads every row
//   Report::Document pages = report.read(progress);         // raises TableNotBound, ...
//   pages.writePdf(file);  pages.print(printer);  pages.pageImage(0);
//
// Errors carry a number (ReportError.h) beside their description. Each Report owns its own
// tree of parts and bindings, so several reports may be open at once.
#pragma once

#include "platform/report/Document.h"
#include "platform/report/Extensions.h"
#include "platform/report/TemplateReader.h"

#include <QString>
#include <vector>

namespace Report {

struct TableEntry
{
    QString name;
    QString location;
    ReportPart* part = nullptr; // the report or sub-report the table belongs to
    int index = 0;              // its number there, from 1
};

class Report
{
public:
    static Report open(const QString& path);
    explicit Report(Template parsed);

    QString title() const { return m_template.root->name; }
    // The paper and printer; a caller may change them (stored printer settings) before read.
    PageSetup& pageSetup() { return m_template.page; }
    const PageSetup& pageSetup() const { return m_template.page; }
    ReportPart& root() { return *m_template.root; }
    const ReportPart& root() const { return *m_template.root; }
    // Every table of the report, then of each sub-report in the order their bands print,
    // each sub-report's own sub-reports following it.
    std::vector<TableEntry> tables() const;
    // Functions and painters of this report; a copy of Extensions::shared() at open.
    Extensions& extensions() { return m_extensions; }

    // Lays out the pages with the rows bound now, reporting each page laid out. Every table
    // must be bound to rows.
    Document read(const Progress& progress = {}) const;
    // The same on another paper than the report's own: one chosen for a single print.
    Document read(const PageSetup& page, const Progress& progress = {}) const;

private:
    Template m_template;
    Extensions m_extensions;
};

} // namespace Report
