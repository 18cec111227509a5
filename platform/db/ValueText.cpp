#include "platform/db/ValueText.h"

#include <QLocale>
#include <cmath>

namespace Db {
namespace {
bool isNumberType(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString doubleText(double d)
{
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    // %.15G gives VB's exponent threshold (below 1E-04 and from 1E+15) and its upper-case E.
    return QString::asprintf("%.15G", d);
}
} // namespace

QString valueText(const QVariant& value)
{
    if (!value.isValid())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return doubleText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray: {
        // VB's CStr of a byte array reads it as UTF-16LE.
        const QByteArray bytes = value.toByteArray();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                  bytes.size() / 2);
    }
    default:
        break;
    }
    if (isNumberType(value))
        return QString::number(value.toLongLong());
    if (value.metaType().id() >= QMetaType::User && value.canConvert<double>())
        return doubleText(value.toDouble());
    return value.toString();
}

std::optional<double> valueNumber(const QVariant& value)
{
    if (!value.isValid())
        return std::nullopt;
    if (isNumberType(value))
        return value.toDouble();
    if (value.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const double d = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        if (ok)
            return d;
        return std::nullopt;
    }
    if (value.metaType().id() >= QMetaType::User && value.canConvert<double>())
        return value.toDouble();
    return std::nullopt;
}

} // namespace Db
