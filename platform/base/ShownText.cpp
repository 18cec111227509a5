/*
 * Shortens text for display and breaks it to a width. One function finds where a text must end to
 * keep within its limits, and the cutting functions build on it. Tips given a width are cut first
 * and broken afterwards, so the line limit counts the text's own lines and the result can have
 * more.
 */
#include "platform/base/ShownText.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace ShownText {
namespace {

// Returns the text's size when nothing is cut. The newline that ends the last allowed line is
// dropped too: "a\nb\nc" with two lines ends at 3, leaving "a\nb".
qsizetype cutPlace(const QString& text, qsizetype characters, qsizetype lines)
{
    qsizetype end = std::min(text.size(), characters);
    qsizetype newlines = 0;
    for (qsizetype i = 0; i < end; ++i) {
        if (text.at(i) == QLatin1Char('\n') && ++newlines == lines) {
            end = i;
            break;
        }
    }
    if (end > 0 && end < text.size() && text.at(end - 1).isHighSurrogate() &&
        text.at(end).isLowSurrogate())
        --end;
    return end;
}

bool breaksLine(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

// How many characters from `from` on fit in `width`, measured together as they are drawn: at
// least one, a pair of code units never split.
qsizetype fittingLength(const QString& line, qsizetype from, const QFontMetrics& metrics, int width)
{
    const auto whole = [&](qsizetype length) {
        if (from + length < line.size() && length > 0 && line.at(from + length).isLowSurrogate())
            --length;
        return length;
    };
    // Binary search: `fits` is a length that fits, `over` one taken as too long, at first one past
    // the rest. With 5 characters left and room for 4, it tries 3, 4 and 5, and ends with 4.
    qsizetype fits = 0;
    qsizetype over = line.size() - from + 1;
    while (over - fits > 1) {
        const qsizetype middle = (fits + over) / 2;
        if (metrics.horizontalAdvance(line.mid(from, whole(middle))) <= width)
            fits = middle;
        else
            over = middle;
    }
    const qsizetype length = whole(fits);
    if (length > 0)
        return length;
    // Even a character wider than the width is taken, or appendBroken would never advance.
    return line.at(from).isHighSurrogate() && from + 1 < line.size() ? 2 : 1;
}

void appendBroken(QStringList& lines, const QString& line, const QFontMetrics& metrics, int width)
{
    // The loop adds nothing for an empty line, so a blank line would be lost without this.
    if (line.isEmpty())
        lines << line;
    qsizetype from = 0;
    while (from < line.size()) {
        qsizetype length = fittingLength(line, from, metrics, width);
        if (from + length < line.size()) {
            // The search includes the character just past the fit: for "ab cd" with room for two,
            // the space at 2 is found and the line becomes "ab ", its space hanging over the
            // width.
            const qsizetype space = line.lastIndexOf(QLatin1Char(' '), from + length);
            if (space > from)
                length = space - from + 1;
        }
        lines << line.mid(from, length);
        from += length;
    }
}

} // namespace

bool isCut(const QString& text, qsizetype characters, qsizetype lines)
{
    return cutPlace(text, characters, lines) < text.size();
}

QString cut(const QString& text, qsizetype characters, qsizetype lines)
{
    const qsizetype end = cutPlace(text, characters, lines);
    if (end == text.size())
        return text;
    // The ellipsis comes on top of the limit, so the result can be one character longer than
    // asked.
    return text.left(end) + QChar(0x2026);
}

QString oneLine(const QString& text, qsizetype characters)
{
    QString line = cut(text, characters, std::numeric_limits<qsizetype>::max());
    for (QChar& c : line) {
        if (breaksLine(c))
            c = QLatin1Char(' ');
    }
    return line;
}

QString tip(const QString& text)
{
    return cut(text, kTipCharacters, kTipLines);
}

QString tip(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    for (const QString& line : tip(text).split(QLatin1Char('\n')))
        appendBroken(lines, line, metrics, std::max(width, 1));
    return lines.join(QLatin1Char('\n'));
}

QString tipAt(const QString& text, const QFont& font, const QPoint& at)
{
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Half the screen's free width, so 960 on 1920; 640 stands in when there is no screen at all.
    const int width = screen ? screen->availableGeometry().width() / 2 : 640;
    return tip(text, QFontMetrics(font), width);
}

} // namespace ShownText
