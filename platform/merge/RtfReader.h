// Reads RTF into a QTextDocument for printing and for e-mail bodies: paragraphs, bold, italic,
// underline, strike, sizes, fonts of the font table, colours, alignment, indents, tab stops,
// line, page and section breaks, simple tables and PNG and JPEG pictures. Other destinations
// and control words are passed over. The first page header of a section is read as the
// section's first paragraphs; the first footer becomes a document of its own (rtfFooter). Text
// bytes are read in the code page the file names.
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
// The footer read with the document, for the foot of each printed page; null when none.
QTextDocument* rtfFooter(const QTextDocument& document);

} // namespace Merge
