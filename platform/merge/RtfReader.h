// Reads RTF into a QTextDocument for printing and for e-mail bodies: paragraphs, bold, italic,
// underline, strike, sizes, fonts of the font table, colours, alignment, indents, tab stops,
// line, page and section breaks, simple tables and PNG and JPEG pictures. Other destinations
// and control words are passed over. The first header and footer, and those of a title page,
// become documents of their own (rtfPagePart). Text bytes are read in the code page the file
// names.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTextDocument>
#include <memory>

namespace Merge {

class RtfTree;

// Raises MalformedRtf when the braces do not pair; `origin` names the file in messages.
std::unique_ptr<QTextDocument> readRtf(const QByteArray& bytes, const QString& origin);
std::unique_ptr<QTextDocument> readRtf(const RtfTree& tree);
enum class RtfPagePart
{
    Header,
    Footer
};

// The header or footer read with the document for its page `page` (from 0): the title page's
// own on the first page when the document marks one; null when there is none.
QTextDocument* rtfPagePart(const QTextDocument& document, RtfPagePart part, int page);

} // namespace Merge
