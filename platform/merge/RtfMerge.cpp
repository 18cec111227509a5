/*
 * Fills a parsed template by copying its source bytes and replacing only the field groups.
 * mergeTemplate first checks the field names, then has the writer produce one body after another,
 * each starting at the record after the last one used. The bytes before the body and the closing
 * brace wrap each body into a document of its own, and all bodies together into the combined one.
 * Each single copy is then read back to give the print document, the HTML and the plain text.
 */
#include "platform/merge/RtfMerge.h"

#include "platform/merge/MergeError.h"
#include "platform/merge/RtfEscape.h"
#include "platform/merge/RtfReader.h"

#include <QTextCursor>
#include <QTextDocumentFragment>

namespace Merge {

namespace {

class RtfMergeWriter
{
public:
    RtfMergeWriter(const RtfTemplate& rtfTemplate, const MergeRecords& records)
        : m_template(rtfTemplate), m_tree(rtfTemplate.tree()), m_records(records)
    {}

    // Writes one copy of the body from record `record` on; answers the record after the last
    // one it used.
    int writeBody(int record, QByteArray& out)
    {
        m_record = record;
        const RtfNode& doc = m_tree.document();
        for (std::size_t i = std::size_t(m_template.bodyStart()); i < doc.children.size(); ++i)
            writeNode(doc.children[i], out);
        // Without a NEXT field this is record + 1. A sheet with two NEXT fields begun at record 0
        // ends on record 2 and answers 3.
        return m_record + 1;
    }

private:
    void writeNode(const RtfNode& node, QByteArray& out)
    {
        // Anything without a field inside is copied byte for byte, so formatting the reader does
        // not know is kept.
        if (!node.group || !m_tree.source(node).contains("\\field")) {
            out.append(m_tree.bytes().constData() + node.begin, node.end - node.begin);
            return;
        }
        const RtfField field = m_template.field(node);
        if (field.kind == RtfField::MergeField) {
            writeValue(node, field, out);
        } else if (field.kind == RtfField::Next) {
            // Writes nothing, and may step past the last row; writeValue allows for that.
            ++m_record;
        } else {
            // A group with a field further down, or a field of another kind, is rebuilt child by
            // child so that merge fields nested in it are filled too.
            out.append('{');
            for (const RtfNode& child : node.children)
                writeNode(child, out);
            out.append('}');
        }
    }

    void writeValue(const RtfNode& field, const RtfField& merged, QByteArray& out) const
    {
        // Stays empty once NEXT has run past the last row, so the labels left over on a sheet come
        // out blank.
        QString text;
        if (m_record < m_records.rows.size())
            text = mergeValueText(m_records.rows[m_record].value(m_records.columnOf(merged.name)),
                                  merged.format);
        QByteArray format;
        for (const RtfNode& child : field.children)
            if (child.group && m_tree.destination(child) == "fldrslt")
                resultFormat(child, format);
        const QByteArray value = rtfEscaped(text);
        out.append('{').append(format);
        // The template may have another skip count in force here; the group's closing brace brings
        // that one back.
        if (value.contains("\\u"))
            out.append("\\uc1");
        // A blank must end the last control word, or "\b" and "Smith" would be read as the one
        // word "\bSmith".
        if (!out.endsWith('{') && !out.endsWith(' '))
            out.append(' ');
        out.append(value).append('}');
    }

    // The character formatting the field's shown result starts with, so that the value looks
    // as the field did: every control word before the result's first text.
    bool resultFormat(const RtfNode& group, QByteArray& format) const
    {
        // Words that are content, breaks or paragraph settings; copied along, they would add a
        // line or a cell to the value.
        static const QList<QByteArray> notFormat = {
            "fldrslt",  "par",     "sect", "page",  "line", "tab", "cell", "row",
            "nestcell", "nestrow", "pard", "intbl", "u",    "uc",  "bin"};
        for (const RtfNode& child : group.children) {
            if (child.group) {
                if (m_tree.optional(child))
                    continue;
                if (resultFormat(child, format))
                    return true;
                continue;
            }
            const RtfToken& t = m_tree.token(child);
            if (t.kind == RtfToken::Word) {
                if (!notFormat.contains(t.name))
                    format.append(m_tree.bytes().constData() + t.begin, t.end - t.begin);
            } else if (t.kind != RtfToken::Text || !t.text.isEmpty()) {
                // The first real content ends the search, and true passes up through the nested
                // calls so that the outer groups stop as well.
                return true;
            }
        }
        return false;
    }

    // Held by reference: the template and the records must outlive the writer.
    const RtfTemplate& m_template;
    const RtfTree& m_tree;
    const MergeRecords& m_records;
    int m_record = 0;
};

// A letter read on screen has no pages: its first page's header stands above it and its footer
// below.
std::unique_ptr<QTextDocument> mergeScreenLetter(const QTextDocument& body)
{
    auto letter = std::make_unique<QTextDocument>();
    letter->setDefaultFont(body.defaultFont());
    QTextCursor cursor(letter.get());
    const QTextDocument* const parts[] = {rtfPagePart(body, RtfPagePart::Header, 0), &body,
                                          rtfPagePart(body, RtfPagePart::Footer, 0)};
    for (const QTextDocument* part : parts) {
        if (!part || part->isEmpty())
            continue;
        // A fragment continues the block the cursor is in, so without this the header's last line
        // and the body's first would run together.
        if (!letter->isEmpty())
            cursor.insertBlock();
        cursor.insertFragment(QTextDocumentFragment(part));
    }
    return letter;
}

} // namespace

MergeOutput mergeTemplate(const RtfTemplate& rtfTemplate, const MergeRecords& records)
{
    // Checked before anything is written, and also when there are no records.
    for (const QString& name : rtfTemplate.fieldNames())
        if (records.columnOf(name) < 0)
            throw talvora::Error(
                QStringLiteral("The merge template \"%1\" has the merge field \"%2\", which names "
                               "no column of the report's data. Correct the field in the "
                               "template, or add a column of that name to the report's query.")
                    .arg(rtfTemplate.origin(), name),
                UnknownField);

    MergeOutput output;
    if (records.rows.isEmpty())
        return output;

    const RtfTree& tree = rtfTemplate.tree();
    const RtfNode& doc = tree.document();
    // With no body the head stops just before the closing brace, so head and tail still join into
    // a whole document.
    const qsizetype bodyBegin = std::size_t(rtfTemplate.bodyStart()) < doc.children.size()
                                    ? doc.children[std::size_t(rtfTemplate.bodyStart())].begin
                                    : doc.end - 1;
    const QByteArray head = tree.bytes().mid(0, bodyBegin);
    const QByteArray tail = tree.bytes().mid(doc.end - 1);

    RtfMergeWriter writer(rtfTemplate, records);
    output.rtf = head;
    // No step in the loop header: writeBody answers at least record + 1, which ends the loop.
    for (int record = 0; record < records.rows.size();) {
        QByteArray body;
        record = writer.writeBody(record, body);
        if (!output.copies.isEmpty())
            output.rtf.append("\\sect\\sbkpage\n");
        output.rtf.append(body);
        output.copies.append(head + body + tail);
    }
    output.rtf.append(tail);

    for (const QByteArray& copy : output.copies) {
        output.documents.push_back(readRtf(copy, rtfTemplate.origin()));
        const std::unique_ptr<QTextDocument> letter = mergeScreenLetter(*output.documents.back());
        output.html.append(letter->toHtml());
        output.plain.append(letter->toPlainText());
    }
    return output;
}

} // namespace Merge
