// What a PDF file says, read back by poppler's pdftotext and pdfinfo: the text of each page and
// the number of pages.
#pragma once

#include <QString>
#include <QStringList>

namespace PdfText {

// The text of each page, laid out as on the page; empty (and a test failure) when the file
// cannot be read.
QStringList pages(const QString& file);
// The page count pdfinfo reads; -1 when it cannot.
int pageCount(const QString& file);
// The first page's size as pdfinfo gives it ("612 x 792 pts (letter)"); empty when it cannot.
QString pageSize(const QString& file);
// The lines of an attendance sheet's laid-out text, each "name|level|date|here": the lines
// holding a date, split where the layout leaves a gap between columns (no level: empty).
QStringList sheetLines(const QString& text);

} // namespace PdfText
