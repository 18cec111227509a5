/*
 * Turns plain text into RTF source in one pass over its UTF-16 units.
 */
#include "platform/merge/RtfEscape.h"

namespace Merge {

QByteArray rtfEscaped(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out.append('\\').append(char(c));
        } else if (c == u'\t') {
            out.append("\\tab ");
        } else if (c == u'\n' || c == u'\r') {
            // Takes the pair \r\n as one break, not two.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            out.append("\\line ");
        } else if (c < 0x20) {
            continue;
        } else if (c < 0x80) {
            out.append(char(c));
        } else {
            out.append("\\u").append(QByteArray::number(int(qint16(c)))).append('?');
        }
    }
    return out;
}

} // namespace Merge
