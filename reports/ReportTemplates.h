// Report templates: files in the reports folder of the home folder (subfolders allowed), stored
// by their path relative to it with "/" between folders, of three kinds: report layouts
// (".rpt") and mail-merge documents (".doc", ".rtf").
#pragma once

#include <QString>

class QMimeData;

namespace ReportTemplates {

// The reports folder, absolute, ending in "/".
QString reportsFolder();

// `folder` (a picked path up to its last "/") without the reports folder's part, followed by the
// file title: "<reports>/letters/" and "welcome.doc" give "letters/welcome.doc".
QString relativeToReports(const QString& folder, const QString& fileTitle);

// Exactly one local file whose name ends in ".rpt", ".doc" or ".rtf" (exact case).
bool isTemplateDrop(const QMimeData& data);

// Run before every save. A template inside the reports folder is kept, an absolute path there
// made relative; a path outside it (absolute, a drive or network path, or relative but leading
// out with "..") is refused with "Report Format File Error" and false. Empty is accepted.
bool checkFileLocation(QString& text);
bool checkFileLocation(QString& text, const QString& reportsFolder);

// Opens an existing template of one of the three kinds, inside the reports folder, with the
// desktop's program for it, as a file address: nothing is ever run. False, with a message, when
// it cannot.
bool openTemplate(const QString& text);

} // namespace ReportTemplates
