/*
 * Reads a database value as text or as a number. Both functions choose by the QVariant's type, and
 * project types from QMetaType::User up count as numbers when they convert to double. A Bool shows
 * the difference between the two: for true, valueText() gives "True" and valueNumber() gives 1.
 */
#include "platform/db/ValueText.h"

#include "platform/db/JetFormat.h"
#include "platform/db/NumberTypes.h"

#include <QLocale>

namespace Db {
namespace {
bool isNumberOrBool(const QVariant& value)
{
    const int type = value.metaType().id();
    return type == QMetaType::Bool || isNumberType(type);
}
} // namespace

QString valueText(const QVariant& value)
{
    if (!value.isValid())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return jetNumberText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray: {
        // Bytes read as text are UTF-16LE, the way stored text fields hold them.
        const QByteArray bytes = value.toByteArray();
        // Two bytes make one UTF-16 unit, so an odd last byte is dropped: 5 bytes give 2 units.
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                  bytes.size() / 2);
    }
    default:
        break;
    }
    if (isWholeNumberType(value.metaType().id()))
        return QString::number(value.toLongLong());
    if (value.metaType().id() >= QMetaType::User && value.canConvert<double>())
        return jetNumberText(value.toDouble());
    return value.toString();
}

std::optional<double> valueNumber(const QVariant& value)
{
    if (!value.isValid())
        return std::nullopt;
    if (isNumberOrBool(value))
        return value.toDouble();
    if (value.metaType().id() == QMetaType::QString) {
        bool ok = false;
        // The C locale keeps "." as the decimal point whatever the user's settings; text with
        // something left over, such as "12 kg", gives no value.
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
