/*
 * Converts query-panel text to and from its stored bytes one UTF-16 code unit at a time, so a
 * surrogate pair passes through as two units.
 */
#include "reports/QueryDefCodec.h"

#include <QtEndian>

namespace reporting {

namespace {
const QByteArray kMark("\xFF\xFE", 2);
}

QString binarytotext(const QVariant& field)
{
    if (field.isNull())
        return {};
    QByteArray bytes = field.toByteArray();
    // Only a leading mark is dropped: FF FE 41 00 and 41 00 both read as "A".
    if (bytes.startsWith(kMark))
        bytes.remove(0, kMark.size());
    QString text;
    text.reserve(bytes.size() / 2);
    // A last odd byte is half a code unit and carries no character.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(qFromLittleEndian<quint16>(bytes.constData() + i)));
    return text;
}

QByteArray texttobinary(const QString& text)
{
    // Empty text still stores the two mark bytes.
    QByteArray bytes = kMark;
    bytes.reserve(kMark.size() + text.size() * 2);
    for (const QChar c : text) {
        char unit[2];
        qToLittleEndian<quint16>(c.unicode(), unit);
        bytes.append(unit, 2);
    }
    return bytes;
}

} // namespace reporting
