/*
 * Checks that bytes are RTF, finds where the repeated body begins and reads the merge fields.
 * readFile passes its bytes to fromBytes, which refuses wrong formats before parsing, builds the
 * tree and only then looks for the body start. field() classifies a single group, and fieldNames()
 * walks the body with its help. The parsed tree is shared and const, so copies of a template use
 * the same nodes.
 */
#include "platform/merge/RtfTemplate.h"

#include "platform/merge/MergeError.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace Merge {

namespace {

// Destinations that describe the whole document: written once, before the first record.
bool rtfTemplateDocumentTable(const QByteArray& name)
{
    // Names are compared exactly, without the backslash; destination() has already passed over a
    // leading \*, so {\*\generator ...} is found as "generator".
    static const QList<QByteArray> tables = {"fonttbl",       "filetbl",
                                             "colortbl",      "stylesheet",
                                             "listtable",     "listoverridetable",
                                             "revtbl",        "rsidtbl",
                                             "info",          "generator",
                                             "xmlnstbl",      "mmathPr",
                                             "themedata",     "colorschememapping",
                                             "latentstyles",  "datastore",
                                             "defchp",        "defpap",
                                             "pgdsctbl",      "userprops",
                                             "wgrffmtfilter", "fchars",
                                             "lchars",        "nesttableprops"};
    return tables.contains(name);
}

// Control words that begin the part written once a record.
bool rtfTemplateStartsBody(const QByteArray& name)
{
    // A word that is not listed, \paperw for example, counts as a document setting when it stands
    // between the tables and the body, and so stays outside the repeated part.
    static const QList<QByteArray> words = {
        "sectd",     "pard",  "plain", "par",    "trowd",  "sect", "page", "line",  "tab",
        "b",         "i",     "ul",    "ulnone", "strike", "f",    "fs",   "cf",    "cb",
        "highlight", "super", "sub",   "caps",   "scaps",  "v",    "u",    "ltrch", "rtlch"};
    return words.contains(name);
}

// The words of a field instruction; quoted words keep their blanks.
QStringList rtfTemplateInstructionWords(const QString& instruction)
{
    // MERGEFIELD "First Name" \@ "d MMMM yyyy" gives four words, the second being First Name
    // without its quotes. A quote that is never closed does not match the first alternative, so
    // the text after it splits at blanks like any other.
    static const QRegularExpression word(QStringLiteral(R"re("([^"]*)"|(\S+))re"));
    QStringList words;
    for (auto it = word.globalMatch(instruction); it.hasNext();) {
        const auto match = it.next();
        words.append(match.hasCaptured(1) ? match.captured(1) : match.captured(2));
    }
    return words;
}

} // namespace

RtfTemplate RtfTemplate::readFile(const QString& path)
{
    QFile file(path);
    // Any failure to open ends here, not just an absent file; the system's reason goes into the
    // message, with the file name but not its folder.
    if (!file.open(QIODevice::ReadOnly))
        throw talvora::Error(QStringLiteral("The merge template \"%1\" cannot be read: %2.")
                                 .arg(QFileInfo(path).fileName(), file.errorString()),
                             TemplateMissing);
    return fromBytes(file.readAll(), QFileInfo(path).fileName());
}

RtfTemplate RtfTemplate::fromBytes(const QByteArray& bytes, const QString& origin)
{
    // Tested before the RTF check, which would refuse these bytes too but could not tell the user
    // how to convert the document.
    if (bytes.startsWith(QByteArray::fromHex("d0cf11e0")))
        throw talvora::Error(
            QStringLiteral("The merge template \"%1\" is a Word document in the binary \".doc\" "
                           "format, which cannot be merged. Open it in your word processor, save "
                           "it as Rich Text Format (.rtf) and choose the .rtf file as the report's "
                           "template.")
                .arg(origin),
            BinaryDocTemplate);
    // Blanks are skipped for this check alone. The tree below gets all the bytes, so its offsets
    // still count from the start of the file. An empty file fails the comparison and is refused as
    // well.
    qsizetype start = 0;
    while (start < bytes.size() && QChar(bytes[start]).isSpace())
        ++start;
    if (bytes.mid(start, 5) != "{\\rtf")
        throw talvora::Error(QStringLiteral("The merge template \"%1\" is not a Rich Text Format "
                                            "(.rtf) file. Save it from your word processor as "
                                            "Rich Text Format and choose that file.")
                                 .arg(origin),
                             NotRtf);

    RtfTemplate result;
    result.m_tree = std::make_shared<const RtfTree>(bytes, origin);
    result.m_origin = origin;
    const RtfNode& doc = result.m_tree->document();
    // One past the last listed table, whatever stands between the tables. With the children \rtf1,
    // \ansi, {\fonttbl}, {\colortbl}, \paperw, \pard this gives 4; the scan below then passes
    // \paperw and stops at 5, the body start. Without a table it stays 0.
    int afterTables = 0;
    for (int i = 0; i < int(doc.children.size()); ++i) {
        const RtfNode& child = doc.children[std::size_t(i)];
        if (child.group && rtfTemplateDocumentTable(result.m_tree->destination(child)))
            afterTables = i + 1;
    }
    // The document's own settings after the tables (paper size, margins, view) belong to it
    // too; the body starts with the first section, paragraph, text or character format.
    int bodyStart = afterTables;
    // A group met here is not a listed table, so it is content and ends the scan. If nothing ends
    // it, the body start equals the number of children and the body is empty.
    while (bodyStart < int(doc.children.size())) {
        const RtfNode& child = doc.children[std::size_t(bodyStart)];
        if (child.group)
            break;
        const RtfToken& t = result.m_tree->token(child);
        if (t.kind == RtfToken::Text && !t.text.trimmed().isEmpty())
            break;
        // Hex characters, symbols and binary data are content, so they begin the body; blank text
        // and unlisted words are passed over.
        if (t.kind != RtfToken::Text && t.kind != RtfToken::Word)
            break;
        if (t.kind == RtfToken::Word && rtfTemplateStartsBody(t.name))
            break;
        ++bodyStart;
    }
    result.m_bodyStart = bodyStart;
    return result;
}

// The first fldinst group among the direct children settles the answer. An instruction that is
// blank, unknown or a MERGEFIELD without a name leaves the kind at Other, and the caller then
// treats the group like any other.
RtfField RtfTemplate::field(const RtfNode& group) const
{
    RtfField result;
    if (!group.group || m_tree->destination(group) != "field")
        return result;
    for (const RtfNode& child : group.children) {
        if (!child.group || m_tree->destination(child) != "fldinst")
            continue;
        const QStringList words = rtfTemplateInstructionWords(m_tree->plainText(child));
        if (words.isEmpty())
            return result;
        if (words[0].compare(QLatin1String("MERGEFIELD"), Qt::CaseInsensitive) == 0 &&
            words.size() > 1) {
            result.kind = RtfField::MergeField;
            result.name = words[1];
            // The switch must come after the name, hence an index above 1, and a word must follow
            // it. In MERGEFIELD Due \@ "d MMMM yyyy" it has index 2 and the format is word 3. The
            // file writes the switch as \\@, which plainText() has turned back into \@.
            const qsizetype picture = words.indexOf(QStringLiteral("\\@"));
            if (picture > 1 && picture + 1 < words.size())
                result.format = words[picture + 1];
        } else if (words[0].compare(QLatin1String("NEXT"), Qt::CaseInsensitive) == 0) {
            result.kind = RtfField::Next;
        }
        return result;
    }
    return result;
}

QStringList RtfTemplate::fieldNames() const
{
    QStringList names;
    // The body start is an index among the document's own children, so it applies to this
    // outermost call only; nested groups are walked from 0.
    collectFieldNames(m_tree->document(), std::size_t(m_bodyStart), names);
    return names;
}

void RtfTemplate::collectFieldNames(const RtfNode& group, std::size_t from,
                                    QStringList& names) const
{
    for (std::size_t i = from; i < group.children.size(); ++i) {
        const RtfNode& child = group.children[i];
        if (!child.group)
            continue;
        const RtfField f = field(child);
        // Plain groups and other fields both come back as Other and are searched, so a merge field
        // nested in another field's instruction is found. A merge field is not searched further,
        // and NEXT adds no name.
        if (f.kind == RtfField::MergeField)
            names.append(f.name);
        else if (f.kind == RtfField::Other)
            collectFieldNames(child, 0, names);
    }
}

} // namespace Merge
