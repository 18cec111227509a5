// Lays a bound report out into pages: rows sorted into their groups, bands placed top to
// bottom with page headers and footers, page breaks and keep-together, sub-reports flowing
// below their bands with only the rows linked to the master row. A report that shows the page
// count is laid out twice: the second time with the count the first one found.
#pragma once

#include "platform/report/Document.h"
#include "platform/report/TemplateReader.h"

namespace Report {

class Paginator
{
public:
    // Lays the pages out on `page`: their size, margins and where they break.
    Paginator(const Template& parsed, const Extensions& extensions, const PageSetup& page)
        : m_template(parsed), m_extensions(extensions), m_page(page)
    {}

    Document run(const Progress& progress) const;

private:
    const Template& m_template;
    const Extensions& m_extensions;
    const PageSetup& m_page;
};

} // namespace Report
