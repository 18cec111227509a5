#include "platform/base/ShownText.h"

#include <algorithm>

namespace ShownText {
namespace {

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
    return text.left(end) + QChar(0x2026);
}

QString tip(const QString& text)
{
    return cut(text, kTipCharacters, kTipLines);
}

} // namespace ShownText
