#include "platform/grid/GridCellText.h"

#include <QChar>
#include <algorithm>

namespace GridCellText {
namespace {

constexpr char16_t kLeftToRightIsolate = 0x2066;
constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;
constexpr char16_t kCellEllipsis = 0x2026;

// No character the grid's fonts draw is narrower than half a pixel, short of marks that draw
// nothing; a cell never shows more characters than this.
qsizetype cellTextReach(int width)
{
    return qsizetype(std::max(width, 0)) * 2 + 64;
}

// Direction marks, joiners and other format characters draw nothing.
bool drawsNothing(QChar c)
{
    return c.category() == QChar::Other_Format;
}

// How many characters of `value` hold `reach` characters that draw something.
qsizetype cellTextLength(const QString& value, qsizetype reach)
{
    qsizetype drawn = 0;
    qsizetype i = 0;
    for (; i < value.size() && drawn < reach; ++i) {
        if (!drawsNothing(value.at(i)))
            ++drawn;
    }
    // Marks right after the last drawn character are part of what is shown.
    while (i < value.size() && drawsNothing(value.at(i)))
        ++i;
    return i;
}

// Whatever ends a line or a bidi paragraph (which would end the isolate with it), a tab, and
// control characters a layout reads as instructions.
bool cellTextBreaks(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028)
        return true;
    const QChar::Direction direction = c.direction();
    return direction == QChar::DirB || direction == QChar::DirS;
}

struct CellLine
{
    QString text;
    bool truncated = false; // more of the value follows
};

CellLine cellTextLine(const QString& value, qsizetype reach)
{
    qsizetype length = cellTextLength(value, reach);
    if (length < value.size() && length > 0 && value.at(length - 1).isHighSurrogate())
        --length;
    CellLine line{value.left(length), length < value.size()};
    for (QChar& c : line.text)
        if (cellTextBreaks(c))
            c = QLatin1Char(' ');
    return line;
}

// The line in an isolate. The value's own isolates are closed before the isolate's end, and a
// pop of the value's without its opener is left out, so that the isolate ends where it should.
// Embeddings and overrides opened in the value end with the isolate.
QString cellTextIsolated(const QString& line)
{
    QString out;
    out.reserve(line.size() + 2);
    out += QChar(kFirstStrongIsolate);
    int open = 0;
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (u >= kLeftToRightIsolate && u <= kFirstStrongIsolate) {
            ++open;
        } else if (u == kPopDirectionalIsolate) {
            if (open == 0)
                continue;
            --open;
        }
        out += c;
    }
    out += QString(open + 1, QChar(kPopDirectionalIsolate));
    return out;
}

// The longest start of `line` that fits in `room` pixels with "…" after it, measured as a start
// of the line: a cut never takes the text's end or a reordered run in its place.
QString cellTextFitting(const QString& line, const QFontMetrics& metrics, int room)
{
    const QString ellipsis{QChar(kCellEllipsis)};
    if (metrics.horizontalAdvance(line + ellipsis) <= room)
        return line;
    qsizetype fits = 0;
    qsizetype over = line.size();
    while (over - fits > 1) {
        const qsizetype middle = fits + (over - fits) / 2;
        if (metrics.horizontalAdvance(line.left(middle) + ellipsis) <= room)
            fits = middle;
        else
            over = middle;
    }
    if (fits > 0 && line.at(fits - 1).isHighSurrogate())
        --fits;
    return line.left(fits);
}

} // namespace

Shown shown(const QString& value, const QFontMetrics& metrics, int width)
{
    if (value.isEmpty())
        return {};
    const CellLine line = cellTextLine(value, cellTextReach(width));
    if (!line.truncated && metrics.horizontalAdvance(line.text) <= width)
        return {cellTextIsolated(line.text), false};
    return {cellTextIsolated(cellTextFitting(line.text, metrics, width)) + QChar(kCellEllipsis),
            true};
}

int advance(const QString& value, const QFontMetrics& metrics, int limit)
{
    const Shown drawn = shown(value, metrics, limit);
    return drawn.cut ? limit : std::min(metrics.horizontalAdvance(drawn.text), limit);
}

} // namespace GridCellText
