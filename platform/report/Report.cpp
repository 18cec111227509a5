// Opening a template, listing its tables, and reading it into pages.
#include "platform/report/Report.h"

#include "platform/report/Paginator.h"

namespace Report {

namespace {

void collectTables(ReportPart& part, std::vector<TableEntry>& out)
{
    // Tables count from 1 here, and that number goes into the entry so a caller can pass it
    // straight to part->bind().
    for (int i = 1; i <= part.tableCount(); ++i)
        out.push_back(TableEntry{part.table(i).name, part.table(i).location, &part, i});
    // Depth first: a sub-report's own sub-reports come before its next sibling. Entries hold raw
    // pointers, good only while the tree of parts lives.
    for (ReportPart* sub : part.subreports())
        collectTables(*sub, out);
}

} // namespace

Report Report::open(const QString& path)
{
    return Report(TemplateReader::readFile(path));
}

Report::Report(Template parsed) : m_template(std::move(parsed)), m_extensions(Extensions::shared())
{}

std::vector<TableEntry> Report::tables() const
{
    std::vector<TableEntry> out;
    collectTables(*m_template.root, out);
    return out;
}

Document Report::read(const Progress& progress) const
{
    return read(m_template.page, progress);
}

Document Report::read(const PageSetup& page, const Progress& progress) const
{
    // Shared by all Reports in the process; incremented before use, so the first job is 1.
    static quint32 lastJob = 0;
    // The job ends however the render ends.
    struct Job
    {
        const Extensions& extensions;
        quint32 id;
        ~Job() { extensions.endJob(id); }
    } job{m_extensions, ++lastJob};
    // The guard is already built here, so endJob also runs if startJob itself raises.
    m_extensions.startJob(job.id);
    return Paginator(m_template, m_extensions, page).run(progress);
}

} // namespace Report
