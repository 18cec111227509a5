/*
 * Expands a pattern in one pass from left to right, copying plain characters and replacing each
 * code it knows. Malformed or unknown codes come out as written, so no pattern makes it fail.
 */
#include "controls/spanbar/SpanbarTimeFormat.h"

SpanbarTimeFormat::SpanbarTimeFormat(const QString& pattern, const QString& amText,
                                     const QString& pmText)
    : m_pattern(pattern), m_amText(amText), m_pmText(pmText)
{}

QString SpanbarTimeFormat::format(int minuteOfDay) const
{
    const int hour = minuteOfDay / 60;
    const int minute = minuteOfDay % 60;
    // Hours 0, 12 and 24 read 12; 13 reads 1.
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    const auto twoDigits = [](int n) {
        return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    };

    QString text;
    for (qsizetype i = 0; i < m_pattern.size(); ++i) {
        const QChar c = m_pattern.at(i);
        // A lone % at the very end is plain text.
        if (c != QLatin1Char('%') || i + 1 >= m_pattern.size()) {
            text += c;
            continue;
        }
        bool noZero = false;
        qsizetype code = i + 1;
        // The # counts as a flag only if a code follows it; a closing "%#" is copied unchanged.
        if (m_pattern.at(code) == QLatin1Char('#') && code + 1 < m_pattern.size()) {
            noZero = true;
            ++code;
        }
        switch (m_pattern.at(code).unicode()) {
        case 'H':
            text += noZero ? QString::number(hour) : twoDigits(hour);
            break;
        case 'I':
            text += noZero ? QString::number(hour12) : twoDigits(hour12);
            break;
        case 'M':
            text += noZero ? QString::number(minute) : twoDigits(minute);
            break;
        case 'p':
            // The remainder makes 1440, hour 24, take the morning text, as midnight does.
            text += hour % 24 < 12 ? m_amText : m_pmText;
            break;
        case '%':
            text += QLatin1Char('%');
            break;
        default:
            text += m_pattern.mid(i, code - i + 1);
            break;
        }
        // Stops on the code character; the loop's own step then passes it.
        i = code;
    }
    return text;
}
