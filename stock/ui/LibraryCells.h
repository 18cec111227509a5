// The cell keys the stock library's files share.
#pragma once

#include <QString>

namespace LibraryCells {

inline const QString kId = QStringLiteral("id");
inline const QString kIs = QStringLiteral("is");
inline const QString kFamily = QStringLiteral("family");
inline const QString kNameKey = QStringLiteral("name");

} // namespace LibraryCells
