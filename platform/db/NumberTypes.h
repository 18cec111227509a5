// Which QVariant types carry a number, so that binding, CStr, Format and the image list's keys
// agree on what a number is.
#pragma once

#include <QMetaType>

namespace Db {

// The integer types of every width and sign; bool is not one of them.
constexpr bool isWholeNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Whole numbers, double and float.
constexpr bool isNumberType(int typeId)
{
    return isWholeNumberType(typeId) || typeId == QMetaType::Double || typeId == QMetaType::Float;
}

} // namespace Db
