// Text the program did not write itself (the school's data, a typed box, a file, a peer) is shown
// as it stands, and cut where it is too long for its place.
#pragma once

#include <QString>

class QFont;
class QFontMetrics;
class QPoint;

namespace ShownText {

// What a tip shows of a value at most: the whole value is in its record window.
inline constexpr qsizetype kTipCharacters = 300;
inline constexpr qsizetype kTipLines = 12;
// What a menu item and a window's title show of a name at most.
inline constexpr qsizetype kMenuCharacters = 80;
inline constexpr qsizetype kTitleCharacters = 160;
// What a message quotes of a text the user gave it at most (a paste, a typed value): enough to
// know it by, short enough that the words after it show too.
inline constexpr qsizetype kQuoteCharacters = 40;

// `text` cut to at most `characters` characters and `lines` lines, an ellipsis where it was cut;
// a character made of two code units is never split.
QString cut(const QString& text, qsizetype characters, qsizetype lines);
bool isCut(const QString& text, qsizetype characters, qsizetype lines);

// `text` on one line, line breaks, tabs and control characters as spaces, cut to at most
// `characters` characters; only what is kept is read.
QString oneLine(const QString& text, qsizetype characters);

// A value as a tip shows it.
QString tip(const QString& text);
// The same broken into lines no wider than `width` pixels in `metrics`: at a space where the
// line has one, else wherever it must.
QString tip(const QString& text, const QFontMetrics& metrics, int width);
// A value as a tip in `font` shows it at `at` (global): no line wider than half the screen there.
QString tipAt(const QString& text, const QFont& font, const QPoint& at);

} // namespace ShownText
