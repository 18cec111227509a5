// Colours as the database keeps them: one number, red + 256 × green + 65536 × blue.
#pragma once

#include <QColor>

namespace ListCode {

inline QColor colourFromNumber(qint64 number)
{
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

inline qint64 numberFromColour(const QColor& colour)
{
    return qint64(colour.red()) | (qint64(colour.green()) << 8) | (qint64(colour.blue()) << 16);
}

} // namespace ListCode
