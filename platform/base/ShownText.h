// Text the program did not write itself (the school's data, a typed box, a file, a peer) is shown
// as it stands, and cut where it is too long for its place.
#pragma once

#include <QString>

namespace ShownText {

// What a tip shows of a value at most: the whole value is in its record window.
inline constexpr qsizetype kTipCharacters = 300;
inline constexpr qsizetype kTipLines = 12;

// `text` cut to at most `characters` characters and `lines` lines, an ellipsis where it was cut;
// a character made of two code units is never split.
QString cut(const QString& text, qsizetype characters, qsizetype lines);
bool isCut(const QString& text, qsizetype characters, qsizetype lines);

// A value as a tip shows it.
QString tip(const QString& text);

} // namespace ShownText
