// RTF read into its groups: each node is a token or a group of nodes, and keeps the bytes it
// came from.
#pragma once

#include "platform/merge/RtfTokenizer.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

namespace Merge {

// Readers walk the groups recursively; files nested deeper are refused.
inline constexpr int MaxRtfNesting = 200;

struct RtfNode
{
    bool group = false;
    int token = -1;      // a leaf: its token; a group: the token of its "{"
    qsizetype begin = 0; // the bytes [begin, end) of the source, braces included
    qsizetype end = 0;
    std::vector<RtfNode> children;
};

class RtfTree
{
public:
    // Raises MalformedRtf when the braces do not pair or nest too deeply.
    RtfTree(QByteArray bytes, const QString& origin);

    const QByteArray& bytes() const { return m_bytes; }
    const RtfToken& token(int index) const { return m_tokens[std::size_t(index)]; }
    const RtfToken& token(const RtfNode& leaf) const { return token(leaf.token); }
    // Everything of the file, the outermost {\rtf1 ...} group and any bytes after it.
    const RtfNode& top() const { return m_top; }
    // The {\rtf1 ...} group.
    const RtfNode& document() const;
    QByteArray source(const RtfNode& node) const
    {
        return m_bytes.mid(node.begin, node.end - node.begin);
    }

    // The first control word of a group ("fonttbl", "field", "fldinst"; the one after \* of an
    // optional destination), empty when the group starts otherwise.
    QByteArray destination(const RtfNode& group) const;
    // Whether a group starts with \*, a destination a reader may skip when it does not know it.
    bool optional(const RtfNode& group) const;
    // The text of a group as a reader shows it (code page 1252, \uN with its skip count,
    // \'hh, escaped braces), optional destinations inside left out.
    QString plainText(const RtfNode& group) const;
    // The character a byte of the file's text stands for, in the code page its header names
    // (\ansicpg, 1252 when it names none).
    QChar character(uchar b) const { return QChar(m_codePage[b]); }

private:
    void plainText(const RtfNode& group, int skipCount, QString& out) const;
    void readCodePage(const QString& origin);

    QByteArray m_bytes;
    std::vector<RtfToken> m_tokens;
    RtfNode m_top;
    std::array<char16_t, 256> m_codePage{};
};

// The character that byte `b` of code page 1252 stands for.
QChar cp1252Char(uchar b);

} // namespace Merge
