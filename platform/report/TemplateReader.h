// Reads a report template file (our own banded XML, see docs/report-templates.md) into its
// page setup and the tree of report parts. Anything else, an old binary template included,
// raises talvora::Error naming the file.
#pragma once

#include "platform/report/PageSetup.h"
#include "platform/report/ReportPart.h"

#include <QString>
#include <memory>

namespace Report {

struct Template
{
    PageSetup page;
    std::shared_ptr<ReportPart> root;
};

namespace TemplateReader {

// Subreports nest at most this deep in one template.
inline constexpr int MaxSubreportNesting = 32;

Template readFile(const QString& path);
// `origin` names the template in messages.
Template readBytes(const QByteArray& bytes, const QString& origin);

} // namespace TemplateReader

} // namespace Report
