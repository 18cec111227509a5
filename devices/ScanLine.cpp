#include "devices/ScanLine.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace ScanLine {
namespace {

// Bytes 0x80 to 0x9F, where the code page differs from Latin-1; 0 where it has no character.
constexpr char16_t High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                               0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QStringList cut(const QString& line)
{
    QStringList fields = line.split(QLatin1Char('|'));
    while (fields.size() > 7)
        fields[6] += QLatin1Char('|') + fields.takeAt(7);
    return fields;
}

} // namespace

std::optional<Scan> parse(const QString& line)
{
    const QStringList f = cut(line);
    if (f.size() == 6 && f[0] == QLatin1String("1"))
        return Scan{f[1], f[2], f[3], f[4], f[5], 0};
    if (f.size() == 7 && f[0] == QLatin1String("2")) {
        bool ok = false;
        const double time = QLocale::c().toDouble(f[1].trimmed(), &ok);
        if (!ok || !std::isfinite(time))
            return std::nullopt;
        return Scan{f[2], f[3], f[4], f[5], f[6], time};
    }
    return std::nullopt;
}

QString decode(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        const char16_t high = b >= 0x80 && b < 0xA0 ? High[b - 0x80] : 0;
        text += high ? QChar(high) : QChar(b);
    }
    return text;
}

QByteArray encode(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        char byte = '?';
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            byte = char(u);
        } else {
            for (int i = 0; i < 32; ++i) {
                if (High[i] == u)
                    byte = char(0x80 + i);
            }
        }
        bytes += byte;
    }
    return bytes;
}

} // namespace ScanLine
