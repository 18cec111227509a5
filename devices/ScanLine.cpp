/*
 * Turns one scan-server line, already without its CR, into a Scan, and converts text to and from
 * the servers' code page.
 */
#include "devices/ScanLine.h"

#include "platform/base/Cp1252.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace ScanLine {
namespace {

QStringList cut(const QString& line)
{
    QStringList fields = line.split(QLatin1Char('|'));
    // Surplus fields go back into the seventh with their separators: "2|5|d||1|7|a|b" splits into
    // eight, and the code becomes "a|b".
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
    return Cp1252::decode(bytes);
}

QByteArray encode(const QString& text)
{
    return Cp1252::encode(text);
}

} // namespace ScanLine
