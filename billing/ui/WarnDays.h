// The days box beside "Warn me" of a contract type and of a contract being signed: the days
// before the end that the warning comes, read as the number the text begins with ("14 days" is
// 14), up to ten years. A blank box is no warning; a text that begins with no number is refused.
#pragma once

#include "core/TypedNumbers.h"

#include <QString>

namespace WarnDays {

inline const TypedNumbers::NumberRule kRule =
    TypedNumbers::NumberRule::leadingCount(0, 3650, false);
inline const QString kCaption = QStringLiteral("days before this agreement ends");

} // namespace WarnDays
