/*
 * Builds the tree of groups from the flat tokens and answers questions about a group: its
 * destination, whether it is optional, and its text. The constructor tokenizes, pairs the braces
 * and last reads the code page, which needs the finished tree. After that the tree does not
 * change. plainText() relies on optional() to leave groups out and on the code page table to turn
 * bytes into characters.
 */
#include "platform/merge/RtfTree.h"

#include "platform/merge/MergeError.h"

#include <QStringDecoder>

namespace Merge {

namespace {

// Code page 1252 differs from Latin-1 only in 0x80-0x9F; unassigned bytes keep their value.
constexpr char16_t rtfCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

talvora::Error rtfTreeUnbalanced(const QString& origin)
{
    return talvora::Error(QStringLiteral("The braces of the RTF file \"%1\" do not pair: the file "
                                         "is damaged. Save it again from your word processor.")
                              .arg(origin),
                          MalformedRtf);
}

} // namespace

// 0x93 has index 19 in the table and gives U+201C, a curly quote; 0xE9 lies outside it and gives
// U+00E9.
QChar cp1252Char(uchar b)
{
    if (b >= 0x80 && b < 0xA0)
        return QChar(rtfCp1252High[b - 0x80]);
    return QChar(char16_t(b));
}

// The tokens are made from m_bytes, not from the parameter, which has been moved from. This needs
// m_bytes to be declared before m_tokens, since members are initialised in that order.
RtfTree::RtfTree(QByteArray bytes, const QString& origin)
    : m_bytes(std::move(bytes)), m_tokens(tokenizeRtf(m_bytes, origin))
{
    m_top.group = true;
    m_top.begin = 0;
    m_top.end = m_bytes.size();
    // The groups still open, outermost first, as pointers into their parents' child vectors. They
    // stay valid because only the innermost open group gains children: a parent's vector cannot
    // grow, and so move its nodes, until the group inside it is closed and its pointer popped.
    std::vector<RtfNode*> open{&m_top};
    for (int i = 0; i < int(m_tokens.size()); ++i) {
        const RtfToken& t = m_tokens[std::size_t(i)];
        if (t.kind == RtfToken::GroupOpen) {
            // The stack also holds the top node, so 200 open groups make its size 201 and the next
            // brace is refused.
            if (int(open.size()) > MaxRtfNesting)
                throw talvora::Error(
                    QStringLiteral("The RTF file \"%1\" nests its groups too deeply (more than %2 "
                                   "levels of braces). Save it again from your word processor.")
                        .arg(origin)
                        .arg(MaxRtfNesting),
                    MalformedRtf);
            RtfNode node;
            node.group = true;
            node.token = i;
            node.begin = t.begin;
            open.back()->children.push_back(std::move(node));
            open.push_back(&open.back()->children.back());
        } else if (t.kind == RtfToken::GroupClose) {
            // The top node is never popped; a closing brace that finds it alone has no partner.
            if (open.size() < 2)
                throw rtfTreeUnbalanced(origin);
            open.back()->end = t.end;
            open.pop_back();
        } else {
            RtfNode leaf;
            leaf.token = i;
            leaf.begin = t.begin;
            leaf.end = t.end;
            open.back()->children.push_back(std::move(leaf));
        }
    }
    if (open.size() != 1)
        throw rtfTreeUnbalanced(origin);
    readCodePage(origin);
}

void RtfTree::readCodePage(const QString& origin)
{
    // Only words directly in the document group are looked at, and the first \ansicpg with a
    // number wins.
    int codePage = 1252;
    for (const RtfNode& child : document().children) {
        if (child.group)
            continue;
        const RtfToken& t = token(child);
        if (t.kind == RtfToken::Word && t.name == "ansicpg" && t.hasParameter) {
            codePage = t.parameter;
            break;
        }
    }
    // Filled with code page 1252 first, both as the default and as the value for bytes that
    // another code page leaves unassigned.
    for (int b = 0; b < 256; ++b)
        m_codePage[std::size_t(b)] = cp1252Char(uchar(b)).unicode();
    if (codePage == 1252)
        return;
    // Each byte one character: the word processors' single-byte code pages, decoded by Qt.
    const QByteArray names[] = {"windows-" + QByteArray::number(codePage),
                                "cp" + QByteArray::number(codePage),
                                "IBM" + QByteArray::number(codePage)};
    // All 256 bytes are decoded in one go, so the character at position b belongs to byte b. That
    // holds only if exactly 256 characters come back, which is why any other length is refused
    // below.
    QByteArray everyByte(256, '\0');
    for (int b = 0; b < 256; ++b)
        everyByte[b] = char(b);
    for (const QByteArray& name : names) {
        QStringDecoder decoder(name.constData(), QStringDecoder::Flag::Stateless);
        if (!decoder.isValid())
            continue;
        const QString decoded = decoder.decode(everyByte);
        // A code page of two-byte characters joins bytes; one that is mostly gaps is no text.
        if (decoded.size() != 256 || decoded.mid(128).count(QChar::ReplacementCharacter) > 32)
            break;
        for (int b = 0; b < 256; ++b)
            if (decoded.at(b) != QChar::ReplacementCharacter)
                m_codePage[std::size_t(b)] = decoded.at(b).unicode();
        return;
    }
    // Reached when Qt knows none of the names, or when the first one it knows does not decode to a
    // usable table; the names after that one are not tried.
    throw talvora::Error(QStringLiteral("The RTF file \"%1\" is written in code page %2, which "
                                        "this program cannot read. Open it in your word "
                                        "processor and save it again as Rich Text Format.")
                             .arg(origin)
                             .arg(codePage),
                         UnknownCodePage);
}

// Falls back to the top node when the file holds no group, so callers always get a node to walk.
// The reference points into this tree and lives no longer than it.
const RtfNode& RtfTree::document() const
{
    for (const RtfNode& node : m_top.children)
        if (node.group)
            return node;
    return m_top;
}

// \* and blank text, such as a line end after the brace, are passed over: {\*\fldinst ...} gives
// "fldinst". Formatting words count too, so {\b bold} gives "b"; a name alone does not make a
// group a special destination.
QByteArray RtfTree::destination(const RtfNode& group) const
{
    for (const RtfNode& child : group.children) {
        if (child.group)
            return {};
        const RtfToken& t = token(child);
        if (t.kind == RtfToken::Symbol && t.parameter == '*')
            continue;
        if (t.kind == RtfToken::Word)
            return t.name;
        if (t.kind == RtfToken::Text && t.text.trimmed().isEmpty())
            continue;
        return {};
    }
    return {};
}

bool RtfTree::optional(const RtfNode& group) const
{
    for (const RtfNode& child : group.children) {
        if (child.group)
            return false;
        const RtfToken& t = token(child);
        if (t.kind == RtfToken::Text && t.text.trimmed().isEmpty())
            continue;
        return t.kind == RtfToken::Symbol && t.parameter == '*';
    }
    return false;
}

// Starts with a skip count of 1, the RTF default. The group's own \* is not tested, only those of
// the groups inside, so the text of a {\*\fldinst ...} group can be read.
QString RtfTree::plainText(const RtfNode& group) const
{
    QString out;
    plainText(group, 1, out);
    return out;
}

void RtfTree::plainText(const RtfNode& group, int skipCount, QString& out) const
{
    int skipping = 0;
    for (const RtfNode& child : group.children) {
        if (child.group) {
            skipping = 0;
            if (!optional(child))
                plainText(child, skipCount, out);
            continue;
        }
        const RtfToken& t = token(child);
        if (t.kind == RtfToken::Text) {
            for (char c : t.text) {
                if (skipping > 0)
                    --skipping;
                else
                    out.append(character(uchar(c)));
            }
            continue;
        }
        // Outside text, a whole token counts as one skipped character, be it \'80 or a control
        // word.
        if (skipping > 0) {
            --skipping;
            continue;
        }
        if (t.kind == RtfToken::Hex) {
            out.append(character(uchar(t.parameter)));
        } else if (t.kind == RtfToken::Symbol) {
            // The other symbols, \* and \- among them, add nothing to the text.
            if (t.parameter == '\\' || t.parameter == '{' || t.parameter == '}')
                out.append(QChar(t.parameter));
            else if (t.parameter == '~')
                out.append(QChar(0xA0));
        } else if (t.kind == RtfToken::Word) {
            if (t.name == "uc" && t.hasParameter) {
                skipCount = qMax(0, t.parameter);
            } else if (t.name == "u" && t.hasParameter) {
                out.append(QChar(char16_t(t.parameter < 0 ? t.parameter + 65536 : t.parameter)));
                skipping = skipCount;
            } else if (t.name == "tab") {
                out.append(QLatin1Char('\t'));
            }
        }
    }
}

} // namespace Merge
